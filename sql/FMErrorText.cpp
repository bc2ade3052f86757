/*
 * Words a host error number for people: a fixed description, a space, and the number in
 * parentheses. The public function asks the lookup for the description, joins the parts as a byte
 * string and widens the result. The number stays in the text even when no description is known, so
 * the error can still be identified. Nothing is stored between calls, so threads can use it at the
 * same time without a lock.
 */
#include "FMErrorText.h"

#include <string>

#include "text/StrCat.h"
#include "text/StringUtils.h"

namespace {

// The host's own descriptions of its error numbers; numbers without one
// (negative ones included) read "Unknown Error". A switch, so the lookup is a
// jump and allocates nothing.
const char* fmErrorDescription(std::int32_t fmError)
{
    // The answers are string literals: they last as long as the program is loaded, and the caller
    // must not free them. To add a number, give it a case of its own; repeating one that is
    // already listed does not compile.
    switch (fmError) {
    // Success has a wording too, "No error (0)", although envEvaluate asks for a text only when
    // the number is not 0.
    case 0: return "No error";
    // From here to 20 the numbers run without a gap; 21 to 99 go to the default.
    case 1: return "User canceled action";
    case 2: return "Memory error";
    case 3: return "Command is unavailable (for example, wrong operating system, wrong mode, etc.)";
    case 4: return "Command is unknown";
    case 5: return "Command is invalid (for example, a Set Field script step does not have a calculation specified)";
    case 6: return "File is read-only";
    case 7: return "Running out of memory";
    case 8: return "Empty result";
    case 9: return "Insufficient privileges";
    case 10: return "Requested data is missing";
    case 11: return "Name is not valid";
    case 12: return "Name already exists";
    case 13: return "File or object is in use";
    case 14: return "Out of range";
    case 15: return "Can't divide by zero";
    case 16: return "Operation failed, request retry (for example, a user query)";
    case 17: return "Attempt to convert foreign character set to UTF-16 failed";
    case 18: return "Client must provide account information to proceed";
    case 19: return "String contains characters other than A-Z, a-z, 0-9 (ASCII)";
    case 20: return "Command/operation canceled by triggered script";
    // The texts from 100 to 118 mostly name a thing that is missing, but the cases follow the
    // numbers, not the meaning: 111 in their midst reports an invalid repetition. Code that wants
    // to know whether something is missing must test single numbers, not the range.
    case 100: return "File is missing";
    case 101: return "Record is missing";
    case 102: return "Field is missing";
    case 103: return "Relationship is missing";
    case 104: return "Script is missing";
    case 105: return "Layout is missing";
    case 106: return "Table is missing";
    case 107: return "Index is missing";
    case 108: return "Value list is missing";
    case 109: return "Privilege set is missing";
    case 110: return "Related tables are missing";
    case 111: return "Field repetition is invalid";
    case 112: return "Window is missing";
    case 113: return "Function is missing";
    case 114: return "File reference is missing";
    case 115: return "Menu set is missing";
    case 116: return "Layout object is missing";
    case 117: return "Data source is missing";
    case 118: return "Theme is missing";
    // After the jump from 118, a number such as 119 reads "Unknown Error (119)".
    case 130: return "Files are damaged or missing and must be reinstalled";
    case 131: return "Language pack files are missing (such as template files)";
    // The run from 200 to 218 has no gap and mixes refused access to data with trouble over
    // accounts and passwords.
    case 200: return "Record access is denied";
    case 201: return "Field cannot be modified";
    case 202: return "Field access is denied";
    case 203: return "No records in file to print, or password doesn't allow print access";
    case 204: return "No access to field(s) in sort order";
    case 205: return "User does not have access privileges to create new records; import will overwrite existing data";
    case 206: return "User does not have password change privileges, or file is not modifiable";
    case 207: return "User does not have sufficient privileges to change database schema, or file is not modifiable";
    case 208: return "Password does not contain enough characters";
    case 209: return "New password must be different from existing one";
    case 210: return "User account is inactive";
    case 211: return "Password has expired";
    // 212 and 213 read nearly alike; the number that ucstringFromFMError appends is what tells
    // them apart in a log.
    case 212: return "Invalid user account and/or password; please try again";
    case 213: return "User account and/or password does not exist";
    case 214: return "Too many login attempts";
    case 215: return "Administrator privileges cannot be duplicated";
    case 216: return "Guest account cannot be duplicated";
    case 217: return "User does not have sufficient privileges to modify administrator account";
    case 218: return "Password and verify password do not match";
    case 300: return "File is locked or in use";
    case 301: return "Record is in use by another user";
    case 302: return "Table is in use by another user";
    case 303: return "Database schema is in use by another user";
    case 304: return "Layout is in use by another user";
    // 305 has no case, so it reads "Unknown Error (305)" between two described neighbours.
    case 306: return "Record modification ID does not match";
    case 307: return "Transaction could not be locked because of a communication error with the host";
    case 308: return "Theme is in use by another user";
    case 400: return "Find criteria are empty";
    case 401: return "No records match the request";
    case 402: return "Selected field is not a match field for a lookup";
    case 403: return "Exceeding maximum record limit for trial version of FileMaker Pro";
    case 404: return "Sort order is invalid";
    case 405: return "Number of records specified exceeds number of records that can be omitted";
    case 406: return "Replace/Reserialize criteria are invalid";
    case 407: return "One or both match fields are missing (invalid relationship)";
    // Differs from 413 below by one word, data type here and field type there, so keep the two
    // texts distinct when editing.
    case 408: return "Specified field has inappropriate data type for this operation";
    case 409: return "Import order is invalid";
    case 410: return "Export order is invalid";
    // 411 is left out above and falls to the default.
    case 412: return "Wrong version of FileMaker Pro used to recover file";
    case 413: return "Specified field has inappropriate field type";
    case 414: return "Layout cannot display the result";
    case 415: return "One or more required related records are not available";
    case 416: return "Primary key required from data source table";
    case 417: return "Database is not a supported data source";
    // The numbers from 500 to 513 are all described; most of them tell which validation option of
    // a field a value has failed.
    case 500: return "Date value does not meet validation entry options";
    case 501: return "Time value does not meet validation entry options";
    case 502: return "Number value does not meet validation entry options";
    case 503: return "Value in field is not within the range specified in validation entry options";
    case 504: return "Value in field is not unique as required in validation entry options";
    case 505:
        // The text stands on a line of its own for its length alone; the lookup works as for the
        // short cases.
        return "Value in field is not an existing value in the database file as required in validation entry options";
    case 506: return "Value in field is not listed on the value list specified in validation entry option";
    case 507: return "Value in field failed calculation test of validation entry option";
    case 508: return "Invalid value entered in Find mode";
    case 509: return "Field requires a valid value";
    case 510: return "Related value is empty or unavailable";
    case 511: return "Value in field exceeds maximum field size";
    case 512: return "Record was already modified by another user";
    case 513: return "Record must have a value in some field to be created";
    case 600: return "Print error has occurred";
    case 601: return "Combined header and footer exceed one page";
    case 602: return "Body doesn't fit on a page for current column setup";
    case 603: return "Print connection lost";
    // The next described number is 706; 701 to 705 go to the default.
    case 700: return "File is of the wrong file type for import";
    case 706: return "EPSF file has no preview image";
    case 707: return "Graphic translator cannot be found";
    case 708: return "Can't import the file or need color monitor support to import file";
    case 709: return "QuickTime movie import failed";
    case 710: return "Unable to update QuickTime file reference because the database file is read-only";
    case 711: return "Import translator cannot be found";
    // 712 and 713 are skipped before this one.
    case 714: return "Password privileges do not allow the operation";
    case 715: return "Specified Excel worksheet or named range is missing";
    case 716: return "A SQL query using DELETE, INSERT, or UPDATE is not allowed for ODBC import";
    case 717: return "There is not enough XML/XSL information to proceed with the import or export";
    case 718: return "Error in parsing XML file (from Xerces)";
    case 719: return "Error in transforming XML using XSL (from Xalan)";
    case 720: return "Error when exporting; intended format does not support repeating fields";
    case 721: return "Unknown error occurred in the parser or the transformer";
    case 722: return "Cannot import data into a file that has no fields";
    // 723, 724 and 725 differ only in the right that is lacking: to add or modify, to add, to
    // modify. Their order has to stay matched to the numbers.
    case 723: return "You do not have permission to add records to or modify records in the target table";
    case 724: return "You do not have permission to add records to the target table";
    case 725: return "You do not have permission to modify records in the target table";
    // A mirrored pair: 726 means the import file has more records than the table, 727 that the
    // table has more. Exchanging the texts would turn the message round without any error showing.
    case 726:
        return "There are more records in the import file than in the target table; not all records were imported";
    case 727: return "There are more records in the target table than in the import file; not all records were updated";
    // 728 has no description of its own.
    case 729: return "Errors occurred during import; records could not be imported";
    case 730:
        return "Unsupported Excel version (convert file to Excel 2000 format or a later supported version and try again)";
    case 731: return "File you are importing from contains no data";
    case 732: return "This file cannot be inserted because it contains other files";
    case 733: return "A table cannot be imported into itself";
    // 734 and 735 begin with the same words, and only 735 goes on to say that the file is inserted
    // all the same. Comparing the start of the text would confuse them; compare the number.
    case 734: return "This file type cannot be displayed as a picture";
    case 735: return "This file type cannot be displayed as a picture; it will be inserted and displayed as a file";
    case 736: return "Too much data to export to this format; it will be truncated";
    case 737: return "Bento table you are importing is missing";
    // The longest run of file errors starts here; 812 and 818 are missing from it, and 827 to 849
    // have no description either.
    case 800: return "Unable to create file on disk";
    case 801: return "Unable to create temporary file on System disk";
    case 802:
        return "Unable to open file (Invalid database name; File is closed in FileMaker Server; Invalid permission; etc.)";
    case 803: return "File is single user or host cannot be found";
    case 804: return "File cannot be opened as read-only in its current state";
    // Damage is reported by 805, 807 and 824 in different words, so searching messages for a
    // single phrase does not find all three.
    case 805: return "File is damaged; use Recover command";
    case 806: return "File cannot be opened with this version of FileMaker Pro";
    case 807: return "File is not a FileMaker Pro file or is severely damaged";
    case 808: return "Cannot open file because access privileges are damaged";
    case 809: return "Disk/volume is full";
    case 810: return "Disk/volume is locked";
    case 811: return "Temporary file cannot be opened as FileMaker Pro file";
    case 813: return "Record Synchronization error on network";
    case 814: return "File(s) cannot be opened because maximum number is open";
    case 815: return "Couldn't open lookup file";
    case 816: return "Unable to convert file";
    case 817: return "Unable to open file because it does not belong to this solution";
    case 819: return "Cannot save a local copy of a remote file";
    case 820: return "File is in the process of being closed";
    case 821: return "Host forced a disconnect";
    case 822: return "FMI files not found; reinstall missing files";
    case 823: return "Cannot set file to single-user, guests are connected";
    case 824: return "File is damaged or not a FileMaker file";
    case 825: return "File is not authorized to reference the protected file";
    case 826: return "File path specified is not a valid file path";
    // Starts a short group of three about paths and external storage; 853 to 899 then go to the
    // default.
    case 850: return "Path is not valid for the operating system";
    case 851: return "Cannot delete an external file from disk";
    case 852: return "Cannot write a file to the external storage";
    case 900: return "General spelling engine error";
    case 901: return "Main spelling dictionary not installed";
    case 902: return "Could not launch the Help system";
    case 903: return "Command cannot be used in a shared file";
    // 904 is skipped, and after 906 the described numbers resume at 920.
    case 905: return "No active field selected; command can only be used if there is an active field";
    case 906: return "Current file is not shared; command can be used only if the file is shared";
    case 920: return "Can't initialize the spelling engine";
    case 921: return "User dictionary cannot be loaded for editing";
    case 922: return "User dictionary cannot be found";
    case 923: return "User dictionary is read-only";
    // Stands alone: 924 to 950 before it and 952 and 953 after it are not described. Its text
    // differs from the default's, so "An unexpected error occurred (951)" still shows that the
    // number was known.
    case 951: return "An unexpected error occurred";
    case 954: return "Unsupported XML grammar";
    case 955: return "No database name";
    case 956: return "Maximum number of database sessions exceeded";
    case 957: return "Conflicting commands";
    case 958: return "Parameter missing";
    case 959: return "Custom Web Publishing technology disabled";
    case 960: return "Parameter is invalid";
    // Calculation errors, described from 1200 to 1225 without a gap. They can come back from
    // envEvaluate when the host rejects the calculation text it was given.
    case 1200: return "Generic calculation error";
    case 1201: return "Too few parameters in the function";
    case 1202: return "Too many parameters in the function";
    case 1203: return "Unexpected end of calculation";
    // The backslashes only escape the quotes in the source; the message shows "(" in plain
    // quotation marks.
    case 1204: return "Number, text constant, field name or \"(\" expected";
    case 1205: return "Comment is not terminated with \"*/\"";
    case 1206: return "Text constant must end with a quotation mark";
    case 1207: return "Unbalanced parenthesis";
    case 1208: return "Operator missing, function not found or \"(\" not expected";
    case 1209: return "Name (such as field name or layout name) is missing";
    case 1210: return "Plug-in function has already been registered";
    case 1211: return "List usage is not allowed in this function";
    case 1212: return "An operator (for example, +, -, *) is expected here";
    case 1213: return "This variable has already been defined in the Let function";
    case 1214:
        // The function names in capitals are part of the fixed wording; nothing is filled in from
        // the calculation that failed.
        return "AVERAGE, COUNT, EXTEND, GETREPETITION, MAX, MIN, NPV, STDEV, SUM and GETSUMMARY: expression found where a field alone is needed";
    case 1215: return "This parameter is an invalid Get function parameter";
    case 1216: return "Only Summary fields allowed as first argument in GETSUMMARY";
    case 1217: return "Break field is invalid";
    case 1218: return "Cannot evaluate the number";
    case 1219: return "A field cannot be used in its own formula";
    case 1220: return "Field type must be normal or calculated";
    case 1221: return "Data type must be number, date, time, or timestamp";
    case 1222: return "Calculation cannot be stored";
    // The Windows exports answer this same number for a host function that is not bound, so
    // passing their result on gives "Function referred to is not yet implemented (1223)".
    case 1223: return "Function referred to is not yet implemented";
    case 1224: return "Function referred to does not exist";
    case 1225: return "Function referred to is not supported in this context";
    // A single number between two groups: 1226 to 1299 and 1301 to 1399 are not described.
    case 1300: return "The specified name can't be used";
    // Descriptions in this group mostly end in "(ODBC)", so the finished message carries two pairs
    // of parentheses, as in "Error (ODBC) (1409)". Code that takes the number out of a message
    // must read the last pair.
    case 1400:
        return "ODBC client driver initialization failed; make sure the ODBC client drivers are properly installed";
    case 1401: return "Failed to allocate environment (ODBC)";
    case 1402: return "Failed to free environment (ODBC)";
    case 1403: return "Failed to disconnect (ODBC)";
    case 1404: return "Failed to allocate connection (ODBC)";
    case 1405: return "Failed to free connection (ODBC)";
    case 1406: return "Failed check for SQL API (ODBC)";
    case 1407: return "Failed to allocate statement (ODBC)";
    case 1408: return "Extended error (ODBC)";
    case 1409: return "Error (ODBC)";
    // 1410 to 1412 are left out above.
    case 1413: return "Failed communication link (ODBC)";
    case 1414: return "SQL statement is too long";
    case 1450: return "Action requires PHP privilege extension";
    case 1451: return "Action requires that current file be remote";
    // The mail errors begin at 1501; 1500 itself goes to the default.
    case 1501: return "SMTP Authentication failed";
    case 1502: return "Connection refused by SMTP server";
    // Nearly the wording of 1628 below, but this one belongs to the mail group; the number shows
    // which was meant.
    case 1503: return "Error with SSL";
    case 1504: return "SMTP server requires the connection to be encrypted";
    case 1505: return "Specified authentication is not supported by SMTP server";
    case 1506: return "Email(s) could not be sent successfully";
    case 1507: return "Unable to log in to the SMTP server";
    case 1550: return "Cannot load the plug-in or the plug-in is not a valid plug-in";
    case 1551:
        return "Cannot install the plug-in. Cannot delete an existing plug-in or cannot write to the folder or disk";
    case 1626: return "Protocol is not supported";
    case 1627: return "Authentication failed";
    case 1628: return "There was an error with SSL";
    // The 60 seconds are part of the literal and are not read from a setting, so the text stays
    // the same whatever timeout was in force.
    case 1629: return "Connection timed out; the timeout value is 60 seconds";
    case 1630: return "URL format is incorrect";
    case 1631: return "Connection failed";
    // Takes the gaps, the negative numbers and whatever lies above 1631, so the lookup never
    // answers null and the caller can join the text without a test: -1 gives "Unknown Error (-1)".
    default: return "Unknown Error";
    }
}

}  // namespace

// Takes any 32-bit number and has no failure answer of its own. For 101 the parts join to "Record
// is missing (101)".
ucstring ucstringFromFMError(std::int32_t fmError)
{
    // Every description is ASCII, so widening byte by byte is exact.
    const std::string text = StrCatSeed() + fmErrorDescription(fmError) + " (" + stringFromInteger(fmError) + ")";
    // A new description has to keep to ASCII, with straight quotes and plain hyphens: a character
    // of several bytes in UTF-8 would be widened into several wrong ones.
    return ucstringFromString(text);
}
