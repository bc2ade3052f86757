/*
 * Holds the table of the functions the plug-in offers, each row joining a function's name and
 * numbers to its callback and its help texts. Callers walk the rows through functionCatalogue and
 * ask catalogueFlagWord for the flag word that suits the running host. Texts that differ between
 * hosts are stored in both wordings, so the table itself is constant and the choice is left to
 * whoever reads it. A new function needs one row here and a callback declared in one of the
 * included headers.
 */
#include "FunctionCatalogue.h"

#include "FunctionCallbacks.h"
#include "PluginCallbacks.h"

namespace {

// For a text that reads the same on every host. Both slots get the same pointer, so a reader can
// pick a slot by host without first asking whether the row has two wordings. The rows that are
// gated by host use this form as well, as in ExecuteSQLEx, because there the flag word and not the
// wording marks the difference between hosts.
constexpr CatalogueText one(const char* text)
{
    // Only the pointer is stored, so the argument has to outlive the table. The string literals in
    // the rows do, as they last for the whole run; a pointer into a temporary string would not.
    return CatalogueText{text, text};
}
// For a text whose wording depends on the host. The newer wording mostly adds the
// "FileName.TOName" form, which names a table occurrence in another open file, and the older one
// leaves it out. FindRecords also drops its UseRecordData parameter from the older prototype and
// help, in step with GetRecordData, which is a gated row. Both wordings are written out in full,
// so a change to a parameter line they share has to be made in each of them.
constexpr CatalogueText pair(const char* host11, const char* older)
{
    // The order matters and the compiler cannot check it, since both arguments have the same type:
    // the newer wording comes first, the older second. GetTONames shows it, with the prototype
    // that takes a FileName in the first place and the bare name in the second. Swapped arguments
    // would build cleanly and show each host the other's help.
    return CatalogueText{host11, older};
}

// clang-format off
constexpr CatalogueEntry kCatalogue[] = {
    {"AddField", 10, 1, -1, CatalogueFlags::All, AddFieldFunctionCallback,
     one("AddField( {TOName} ; FieldName {; FieldType {; AsGlobal {; SkipTONameCheck }}} )"),
     "Adds a new field to an existing table.",
     "Add Field af MoxSorvane Mox Sorvane|",
     pair("    TOName = The name of the table occurrence to receive the new field. [Specify \"\" to use the current layout TO; Optionally specify the database file name containing the TO in the format \"FileName.TOName\".]\r"
          "    FieldName = The name of the new field.\r"
          "    FieldType = The type of field to add. [Specify \"Text\", \"Number\", \"Date\", \"Time\", \"Timestamp\", or \"Container\"; Default is \"Text\".]\r"
          "    AsGlobal = If True, the field will be added as a global field. [This option is only available under FMP 8.5; Default is False.]\r"
          "    SkipTONameCheck = If True, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]\r"
          "    Note: If this is FMP 8.5 or above, you must insert a \"Pause\" script step after this script step for this field to be added.",
          "    TOName = The name of the table occurrence to receive the new field. [Specify \"\" to use the current layout TO.]\r"
          "    FieldName = The name of the new field.\r"
          "    FieldType = The type of field to add. [Specify \"Text\", \"Number\", \"Date\", \"Time\", \"Timestamp\", or \"Container\"; Default is \"Text\".]\r"
          "    AsGlobal = If True, the field will be added as a global field. [This option is only available under FMP 8.5; Default is False.]\r"
          "    SkipTONameCheck = If True, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]\r"
          "    Note: If this is FMP 8.5 or above, you must insert a \"Pause\" script step after this script step for this field to be added.")},
    {"AddRecord", 20, 1, -1, CatalogueFlags::All, AddRecordFunctionCallback,
     one("AddRecord( {TOName} ; FieldValues {; SkipTONameCheck {; SkipFieldNameChecks }} )"),
     "Adds a record to a table.",
     "Add Record ar MoxSorvane Mox Sorvane|",
     pair("    TOName = The name of the table occurrence to receive the new record. [Specify \"\" to use the current layout TO; Optionally specify the database file name containing the TO in the format \"FileName.TOName\".]\r"
         "    FieldValues = A return- or paragraph mark-separated list of \"FieldName=FieldValue\" pairs used to set the field values in the new record. [Use \"<CR>\" to indicate returns in the field values.]\r"
         "    SkipTONameCheck = If True, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]\r"
         "    SkipFieldNameChecks = If True, the plug-in will not check for the existence of the fields. [Useful if you already know they exist, or don't care if they exist; Default is False.]",
         "    TOName = The name of the table occurrence to receive the new record. [Specify \"\" to use the current layout TO.]\r"
         "    FieldValues = A return- or paragraph mark-separated list of \"FieldName=FieldValue\" pairs used to set the field values in the new record. [Use \"<CR>\" to indicate returns in the field values.]\r"
         "    SkipTONameCheck = If True, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]\r"
         "    SkipFieldNameChecks = If True, the plug-in will not check for the existence of the fields. [Useful if you already know they exist, or don't care if they exist; Default is False.]")},
    {"AddTable", 30, 2, 2, CatalogueFlags::All, AddTableFunctionCallback,
     one("AddTable( TableName ; FieldDefinitions )"),
     "Adds a new table to the current database file.",
     "Add Table at MoxSorvane Mox Sorvane|",
     pair("    TableName = The name for the new table. [Optionally specify the database file name for the new table in the format \"FileName.TableName\".]\r"
          "    FieldDefinitions = A return- or paragraph mark-separated list of \"FieldName=FieldType\" pairs used to specify the fields for the new table. [Use \"Text\", \"Number\", \"Date\", \"Time\", \"Timestamp\", \"Container\", \"GlobalText\", \"GlobalNumber\", \"GlobalDate\", \"GlobalTime\", \"GlobalTimestamp\", and \"GlobalContainer\" as the field types.]\r"
          "    Note: If this is FMP 8.5 or above, you must insert a \"Pause\" script step after this script step for this table to be added.",
          "    TableName = The name for the new table.\r"
          "    FieldDefinitions = A return- or paragraph mark-separated list of \"FieldName=FieldType\" pairs used to specify the fields for the new table. [Use \"Text\", \"Number\", \"Date\", \"Time\", \"Timestamp\", \"Container\", \"GlobalText\", \"GlobalNumber\", \"GlobalDate\", \"GlobalTime\", \"GlobalTimestamp\", and \"GlobalContainer\" as the field types.]\r"
          "    Note: If this is FMP 8.5 or above, you must insert a \"Pause\" script step after this script step for this table to be added.")},
    {"EscapeQuotes", 40, 1, 1, CatalogueFlags::All, EscapeQuotesFunctionCallback,
     one("EscapeQuotes( Text )"),
     "Conforms raw text to the ExecuteSQL text format.",
     "Escape Quotes eq MoxSorvane Mox Sorvane|",
     one("    Text = The text that needs to be conformed to the ExecuteSQL text format.")},
    {"ExecuteSQL", 50, 0, -1, CatalogueFlags::All, ExecuteSQLFunctionCallback,
     one("ExecuteSQL( SQL {; FieldSeparator {; RecordSeparator }} )"),
     "Executes an SQL statement, returning a text result.",
     "Execute SQL esql MoxSorvane Mox Sorvane|",
     one("    SQL = The SQL to send to FileMaker.\r"
         "    FieldSeparator = If the result contains the values from more than one field, specify what to insert between those values. [This can be more than one character; Default is a comma.]\r"
         "    RecordSeparator = If the result contains the values from more than one record, specify what to insert between those records. [This can be more than one character; Default is a return.]\r"
         "    Note1: If you include any text that has single quotes or backslashes, you should use the EscapeQuotes function to conform it to what FileMaker needs.\r"
         "    Note2: If you send any SQL that modifies the schema of a database [adds a field or a table, for example], you must insert a \"Pause\" script step after this script step in order for the SQL command to complete.")},
    {"ExecuteSQLEx", 55, 0, -1, CatalogueFlags::HostGated, ExecuteSQLExFunctionCallback,
     one("ExecuteSQLEx( {FileName} ; SQL {; UseRecordData {; FieldSeparator {; RecordSeparator {; ... }}}} )"),
     "Executes an SQL statement, which can contain SQL variables. This version of the function allows you to optionally specify a separate open file as well as have the plug-in store the result to be retrieved with the GetRecordData function.",
     "Execute SQL Ex esqle MoxSorvane Mox Sorvane|",
     one("    FileName = The file name of the open database file you are wanting to run this SQL query against. [Specify \"\" to use the current file.]\r"
         "    SQL = The SQL to send to FileMaker.\r"
         "    UseRecordData = If True, this function will return a blank response when successful and you can use the MoxSorvane_GetRecordData function to retrieve any data. [Default is False.]\r"
         "    FieldSeparator = When UseRecordData is False, and if the result contains the values from more than one field, specify what to insert between those values. [This can be more than one character; Default is a comma.]\r"
         "    RecordSeparator = When UseRecordData is False, and if the result contains the values from more than one record, specify what to insert between those records. [This can be more than one character; Default is a return.]\r"
         "    ... = Any number of extra parameters cooresponding to any ?'s in your SQL query.\r"
         "    Note1: If you include any text that has single quotes or backslashes, you should use the EscapeQuotes function to conform it to what FileMaker needs.\r"
         "    Note2: If you send any SQL that modifies the schema of a database [adds a field or a table, for example], you must insert a \"Pause\" script step after this script step in order for the SQL command to complete.")},
    {"FieldExists", 60, 1, -1, CatalogueFlags::All, FieldExistsFunctionCallback,
     one("FieldExists( {TOName} ; FieldName {; SkipTONameCheck } )"),
     "Checks for the existence of a field in a table.",
     "Field Exists fe MoxSorvane Mox Sorvane|",
     pair("    TOName = The name of the table occurrence to search for the field name. [Specify \"\" to use the current layout TO; Optionally specify the database file name containing the TO in the format \"FileName.TOName\".]\r"
          "    FieldName = The name of the field to search for.\r"
          "    SkipTONameCheck = If True, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]",
          "    TOName = The name of the table occurrence to search for the field name. [Specify \"\" to use the current layout TO.]\r"
          "    FieldName = The name of the field to search for.\r"
          "    SkipTONameCheck = If True, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]")},
    {"FindRecords", 70, 1, -1, CatalogueFlags::All, FindRecordsFunctionCallback,
     pair("FindRecords( {TOName} ; FindCriteria {; FieldNamesToReturn {; SortFields {; FieldSeparator {; RecordSeparator {; SkipTONameCheck {; SkipFieldNameChecks {; CaseSensitive {; UseRecordData }}}}}}}} )",
          "FindRecords( {TOName} ; FindCriteria {; FieldNamesToReturn {; SortFields {; FieldSeparator {; RecordSeparator {; SkipTONameCheck {; SkipFieldNameChecks {; CaseSensitive }}}}}}} )"),
     "Performs a find, returning all matches.",
     "Find Records fr MoxSorvane Mox Sorvane|",
     pair("    TOName = The name of the table occurrence in which to find the records. [Specify \"\" to use the current layout TO; Optionally specify the database file name containing the TO in the format \"FileName.TOName\".]\r"
         "    FindCriteria = A return- or paragraph mark-separated list of \"FieldName=FieldValue\" pairs used to find the records. [Use \"<CR>\" to separate multiple values for a single field.]\r"
         "    FieldNamesToReturn = A return- or paragraph mark-separated list of field names for the fields you want returned. [Include \"rowid\" to return FileMaker's internal record IDs; Default is to return all fields.]\r"
         "    SortFields = A return- or paragraph mark-separated list of \"FieldName=SortDirection\" pairs to sort the found records. [Use \"Asc\" and \"Desc\" to sort ascending or descending; Default is creation order.]\r"
         "    FieldSeparator = When UseRecordData is False, use this to specify what to insert between the values of each field. [This can be more than one character; Default is a comma.]\r"
         "    RecordSeparator = When UseRecordData is False, use this to specify what to insert between each record. [This can be more than one character; Default is a return.]\r"
         "    SkipTONameCheck = If True, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]\r"
         "    SkipFieldNameChecks = If True, the plug-in will not check for the existence of the fields. [Useful if you already know they exist, or don't care if they exist; Default is False.]\r"
         "    CaseSensitive = If True, the plug-in will preserve the case in the find criteria. [Default is False.]\r"
         "    UseRecordData = If True, this function will return a blank response when successful and you can use the MoxSorvane_GetRecordData function to retrieve any data. [Default is False.]",
          "    TOName = The name of the table occurrence in which to find the records. [Specify \"\" to use the current layout TO.]\r"
         "    FindCriteria = A return- or paragraph mark-separated list of \"FieldName=FieldValue\" pairs used to find the records. [Use \"<CR>\" to separate multiple values for a single field.]\r"
         "    FieldNamesToReturn = A return- or paragraph mark-separated list of field names for the fields you want returned. [Include \"rowid\" to return FileMaker's internal record IDs; Default is to return all fields.]\r"
         "    SortFields = A return- or paragraph mark-separated list of \"FieldName=SortDirection\" pairs to sort the found records. [Use \"Asc\" and \"Desc\" to sort ascending or descending; Default is creation order.]\r"
         "    FieldSeparator = Specify what to insert between the values of each field. [This can be more than one character; Default is a comma.]\r"
         "    RecordSeparator = Specify what to insert between each record. [This can be more than one character; Default is a return.]\r"
         "    SkipTONameCheck = If True, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]\r"
         "    SkipFieldNameChecks = If True, the plug-in will not check for the existence of the fields. [Useful if you already know they exist, or don't care if they exist; Default is False.]\r"
         "    CaseSensitive = If True, the plug-in will preserve the case in the find criteria. [Default is False.]")},
    {"GetAsSQLDate", 71, 1, 1, CatalogueFlags::All, GetAsSQLDateFunctionCallback,
     one("GetAsSQLDate( FMPDate )"),
     "Converts a FileMaker Pro Date value into the SQL Date format.",
     "Get As SQL Date gasqld MoxSorvane Mox Sorvane|",
     one("    FMPDate = The FileMaker Pro date to convert to an SQL formatted date.")},
    {"GetAsSQLTime", 72, 1, 1, CatalogueFlags::All, GetAsSQLTimeFunctionCallback,
     one("GetAsSQLTime( FMPTime )"),
     "Converts a FileMaker Pro Time value into the SQL Time format.",
     // GetAsSQLDate's search words: this function has none of its own.
     "Get As SQL Date gasqld MoxSorvane Mox Sorvane|",
     one("    FMPTime = The FileMaker Pro time to convert to an SQL formatted time.")},
    {"GetAsSQLTimestamp", 73, 1, 1, CatalogueFlags::All, GetAsSQLTimestampFunctionCallback,
     one("GetAsSQLTimestamp( FMPTimestamp )"),
     "Converts a FileMaker Pro Timestamp value into the SQL Timestamp format.",
     "Get As SQL Timestamp gasqlt MoxSorvane Mox Sorvane|",
     one("    FMPTimestamp = The FileMaker Pro timestamp to convert to an SQL formatted timestamp.")},
    {"GetBaseTableNames", 75, 0, -1, CatalogueFlags::HostGated, GetBaseTableNamesFunctionCallback,
     one("GetBaseTableNames{( TOName {; SkipTONameCheck } )}"),
     "Returns either the base table name of a specific table occurrence or a list of “TOName=BaseTableName” pairs for all table occurrences in a database.",
     "Get Base Table Names gbtn MoxSorvane Mox Sorvane|",
     one("    TOName = If you only want the base table name of one table occurrence, specify its name here. [Leave off or specify \"\" to return the base table names of all TOs in the current file; To retrieve all base table names from TOs in another file, specify the database file name followed by a period like \"FileName.\"; To retrieve the base table name of one TO in another file, specify it like \"FileName.TOName\".]\r"
         "    SkipTONameCheck = If True, and if you specified a TOName, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]")},
    {"GetFieldIDs", 80, 0, -1, CatalogueFlags::All, GetFieldIDsFunctionCallback,
     one("GetFieldIDs{( TOName {; FieldName {; SkipTONameCheck {; SkipFieldNameCheck }}} )}"),
     "Returns either the ID of a specific field or a list of “FieldName=FieldID” pairs for all fields in a table.",
     "Get Field IDs gfid MoxSorvane Mox Sorvane|",
     pair("    TOName = The name of the table occurrence that contains the field[s]. [Specify \"\" to use the current layout TO; Optionally specify the database file name containing the TO in the format \"FileName.TOName\".]\r"
          "    FieldName = If you only want the ID of one field, specify its name here. [Default is to return the IDs of all fields.]\r"
          "    SkipTONameCheck = If True, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]\r"
          "    SkipFieldNameCheck = If True, and if you specified a FieldName, the plug-in will not check for the existence of that field. [Useful if you already know it exists; Default is False.]",
          "    TOName = The name of the table occurrence that contains the field[s]. [Specify \"\" to use the current layout TO.]\r"
          "    FieldName = If you only want the ID of one field, specify its name here. [Default is to return the IDs of all fields.]\r"
          "    SkipTONameCheck = If True, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]\r"
          "    SkipFieldNameCheck = If True, and if you specified a FieldName, the plug-in will not check for the existence of that field. [Useful if you already know it exists; Default is False.]")},
    {"GetFieldNames", 90, 0, -1, CatalogueFlags::All, GetFieldNamesFunctionCallback,
     one("GetFieldNames{( TOName {; SkipTONameCheck } )}"),
     "Returns a list of field names from a table.",
     "Get Field Names gfn MoxSorvane Mox Sorvane|",
     pair("    TOName = The name of the table occurrence that contains the fields. [Specify \"\" to use the current layout TO; Optionally specify the database file name containing the TO in the format \"FileName.TOName\".]\r"
          "    SkipTONameCheck = If True, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]",
          "    TOName = The name of the table occurrence that contains the fields. [Specify \"\" to use the current layout TO.]\r"
          "    SkipTONameCheck = If True, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]")},
    {"GetFieldTypes", 100, 0, -1, CatalogueFlags::All, GetFieldTypesFunctionCallback,
     one("GetFieldTypes{( TOName {; FieldName {; SkipTONameCheck {; SkipFieldNameCheck }}} )}"),
     "Returns either the field type of a specific field or a list of “FieldName=FieldType” pairs for all fields in a table.",
     "Get Field Types gft MoxSorvane Mox Sorvane|",
     pair("    TOName = The name of the table occurrence that contains the field[s]. [Specify \"\" to use the current layout TO; Optionally specify the database file name containing the TO in the format \"FileName.TOName\".]\r"
          "    FieldName = If you only want the type of one field, specify its name here. [Default is to return the types of all fields.]\r"
          "    SkipTONameCheck = If True, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]\r"
          "    SkipFieldNameCheck = If True, and if you specified a FieldName, the plug-in will not check for the existence of that field. [Useful if you already know it exists; Default is False.]",
          "    TOName = The name of the table occurrence that contains the field[s]. [Specify \"\" to use the current layout TO.]\r"
          "    FieldName = If you only want the type of one field, specify its name here. [Default is to return the types of all fields.]\r"
          "    SkipTONameCheck = If True, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]\r"
          "    SkipFieldNameCheck = If True, and if you specified a FieldName, the plug-in will not check for the existence of that field. [Useful if you already know it exists; Default is False.]")},
    {"GetFieldValueByFind", 105, 2, -1, CatalogueFlags::All, GetFieldValueByFindFunctionCallback,
     one("GetFieldValueByFind( {TOName} ; FieldName ; FindCriteria {; SkipTONameCheck {; SkipFieldNameChecks {; CaseSensitive }}} )"),
     "Retrieves the value of a single field using find criteria.",
     "Get Field Value By Find gfvbf MoxSorvane Mox Sorvane|",
     pair("    TOName = The name of the table occurrence that contains the field to get. [Specify \"\" to use the current layout TO; Optionally specify the database file name containing the TO in the format \"FileName.TOName\".]\r"
         "    FieldName = The name of the field to get.    FindCriteria = A return- or paragraph mark-separated list of \"FieldName=FieldValue\" pairs used to find the record to query. [Use \"<CR>\" to separate multiple values for a single field.]\r"
         "    SkipTONameCheck = If True, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]\r"
         "    SkipFieldNameChecks = If True, the plug-in will not check for the existence of the fields. [Useful if you already know they exist, or don't care if they exist; Default is False.]\r"
         "    CaseSensitive = If True, the plug-in will preserve the case in the find criteria. [Default is False.]",
         "    TOName = The name of the table occurrence that contains the field to get. [Specify \"\" to use the current layout TO.]\r"
         "    FieldName = The name of the field to get.    FindCriteria = A return- or paragraph mark-separated list of \"FieldName=FieldValue\" pairs used to find the record to query. [Use \"<CR>\" to separate multiple values for a single field.]\r"
         "    SkipTONameCheck = If True, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]\r"
         "    SkipFieldNameChecks = If True, the plug-in will not check for the existence of the fields. [Useful if you already know they exist, or don't care if they exist; Default is False.]\r"
         "    CaseSensitive = If True, the plug-in will preserve the case in the find criteria. [Default is False.]")},
    {"GetFieldValueByID", 106, 1, -1, CatalogueFlags::All, GetFieldValueByIDFunctionCallback,
     one("GetFieldValueByID( {TOName} ; FieldName {; FMRecID {; SkipTONameCheck {; SkipFieldNameCheck {; SkipFMRecIDCheck }}}} )"),
     "Retrieves the value of a single field from a record with a specific ID.",
     "Get Field Value By ID gfvbid MoxSorvane Mox Sorvane|",
     pair("    TOName = The name of the table occurrence that contains the field to get. [Specify \"\" to use the current layout TO; Optionally specify the database file name containing the TO in the format \"FileName.TOName\".]\r"
         "    FieldName = The table occurrence of the field to get.    FMRecID = The internal FileMaker record ID of the record to query. [Default is the current record ID.]\r"
         "    SkipTONameCheck = If True, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]\r"
         "    SkipFieldNameCheck = If True, the plug-in will not check for the existence of the field. [Useful if you already know it exists; Default is False.]\r"
         "    SkipFMRecIDCheck = If True, the plug-in will not check for the existence of a record with this ID. [Useful if you already know it exists; Default is False.]",
         "    TOName = The name of the table occurrence that contains the field to get. [Specify \"\" to use the current layout TO.]\r"
         "    FieldName = The table occurrence of the field to get.    FMRecID = The internal FileMaker record ID of the record to query. [Default is the current record ID.]\r"
         "    SkipTONameCheck = If True, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]\r"
         "    SkipFieldNameCheck = If True, the plug-in will not check for the existence of the field. [Useful if you already know it exists; Default is False.]\r"
         "    SkipFMRecIDCheck = If True, the plug-in will not check for the existence of a record with this ID. [Useful if you already know it exists; Default is False.]")},
    {"GetFMErrorText", 110, 1, 1, CatalogueFlags::All, GetFMErrorTextFunctionCallback,
     one("GetFMErrorText( ErrorNumber )"),
     "Returns the error text associated with a given FileMaker Pro error number.",
     "Get FM Error Text gfmet MoxSorvane Mox Sorvane|",
     one("    ErrorNumber = Specify the FileMaker error number for the error text you want to return.")},
    {"GetLayoutFieldNames", 120, 0, -1, CatalogueFlags::All, GetLayoutFieldNamesFunctionCallback,
     one("GetLayoutFieldNames{( LayoutName {; SkipLayoutNameCheck } )}"),
     "Returns a list of field names from a layout.",
     "Get Layout Field Names glfn MoxSorvane Mox Sorvane|",
     one("    LayoutName = The table occurrence of the layout that contains the fields. [Specify \"\" to use the current layout.]\r"
         "    SkipLayoutNameCheck = If True, the plug-in will not check for the existence of the layout. [Useful if you already know it exists; Default is False.]")},
    {"GetLayoutIDs", 130, 0, -1, CatalogueFlags::All, GetLayoutIDsFunctionCallback,
     one("GetLayoutIDs{( LayoutName {; SkipLayoutNameCheck } )}"),
     "Returns either the ID of a specific layout or a list of “LayoutName=LayoutID” pairs for all layouts in the current database file.",
     "Get Layout IDs glID MoxSorvane Mox Sorvane|",
     one("    LayoutName = If you only want the ID of one layout, specify its table occurrence here. [Default is to return the IDs of all layouts.]\r"
         "    SkipLayoutNameCheck = If True, and if you specified a LayoutName, the plug-in will not check for the existence of the layout. [Useful if you already know it exists; Default is False.]")},
    {"GetLayoutNames", 140, 0, 0, CatalogueFlags::All, GetLayoutNamesFunctionCallback,
     one("GetLayoutNames"),
     "Returns a list of layout names from the current database file.",
     "Get Layout Names gln MoxSorvane Mox Sorvane|",
     one("")},
    {"GetRecordData", 144, 2, 2, CatalogueFlags::HostGated, GetRecordDataFunctionCallback,
     one("GetRecordData( Row ; Column )"),
     "Returns the field data at the specified row and column from the last ExecuteSQLEx call.",
     "Get Record Data grd MoxSorvane Mox Sorvane|",
     one("    Row = The row of record data to return. [Note: The first row is at position 0 [zero].]\r"
         "    Column = The column of record data to return. [Note: The first column is at position 0 [zero].]")},
    {"GetRecordDataColumnCount", 145, 0, 0, CatalogueFlags::HostGated, GetRecordDataColumnCountFunctionCallback,
     one("GetRecordDataColumnCount"),
     "Returns the number of columns [fields] in the stored record data from the last ExecuteSQLEx call.",
     "Get Record Data Column Count grdcc MoxSorvane Mox Sorvane|",
     one("")},
    {"GetRecordDataRowCount", 146, 0, 0, CatalogueFlags::HostGated, GetRecordDataRowCountFunctionCallback,
     one("GetRecordDataRowCount"),
     "Returns the number of rows [records] in the stored record data from the last ExecuteSQLEx call.",
     "Get Record Data Count grdc MoxSorvane Mox Sorvane|",
     one("")},
    {"GetTOIDs", 150, 0, -1, CatalogueFlags::All, GetTOIDsFunctionCallback,
     one("GetTOIDs{( TOName {; SkipTONameCheck } )}"),
     "Returns either the ID of a specific table occurrence or a list of “TOName=TOID” pairs for all table occurrences in the database file.",
     "Get TO IDs gtoid MoxSorvane Mox Sorvane|",
     pair("    TOName = If you only want the ID of one table occurrence, specify its table occurrence here. [Leave off or specify \"\" to return the IDs of all TOs; To retrieve all IDs from TOs in another file, specify the database file name followed by a period like \"FileName.\"; To retrieve the ID of one TO in another file, specify it like \"FileName.TOName\".]\r"
          "    SkipTONameCheck = If True, and if you specified a TOName, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]",
          "    TOName = If you only want the ID of one table occurrence, specify its table occurrence here. [Leave off or specify \"\" to return the IDs of all TOs.]\r"
          "    SkipTONameCheck = If True, and if you specified a TOName, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]")},
    // Both prototypes begin with four blanks, as registered.
    {"GetTONames", 160, 0, -1, CatalogueFlags::All, GetTONamesFunctionCallback,
     pair("    GetTONames{( FileName )}", "    GetTONames"),
     "Returns a list of table occurrence names from the database.",
     "Get TO Names gton MoxSorvane Mox Sorvane|",
     pair("    FileName = The file name of the database to retrieve the table occurrence names from.", "")},
    {"LayoutExists", 170, 1, 1, CatalogueFlags::All, LayoutExistsFunctionCallback,
     one("LayoutExists( LayoutName )"),
     "Checks for the existence of a layout in the current database.",
     "Layout Exists le MoxSorvane Mox Sorvane|",
     one("    LayoutName = The table occurrence of the layout to search for.")},
    {"RemoveField", 180, 1, -1, CatalogueFlags::All, RemoveFieldFunctionCallback,
     one("RemoveField( {TOName} ; FieldName {; SkipTONameCheck {; SkipFieldNameCheck }} )"),
     "Removes a field from a table.",
     "Remove Field rf MoxSorvane Mox Sorvane|",
     pair("    TOName = The name of the table occurrence that contains the field. [Specify \"\" to use the current layout TO; Optionally specify the database file name containing the TO in the format \"FileName.TOName\".]\r"
          "    FieldName = The table occurrence of the field to remove.\r"
          "    SkipTONameCheck = If True, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]\r"
          "    SkipFieldNameCheck = If True, the plug-in will not check for the existence of the field. [Useful if you already know it exists; Default is False.]\r"
          "    Note: If this is FMP 8.5 or above, you must insert a \"Pause\" script step after this script step for this field to be removed.",
          "    TOName = The name of the table occurrence that contains the field. [Specify \"\" to use the current layout TO.]\r"
          "    FieldName = The table occurrence of the field to remove.\r"
          "    SkipTONameCheck = If True, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]\r"
          "    SkipFieldNameCheck = If True, the plug-in will not check for the existence of the field. [Useful if you already know it exists; Default is False.]\r"
          "    Note: If this is FMP 8.5 or above, you must insert a \"Pause\" script step after this script step for this field to be removed.")},
    {"RemoveRecordByFind", 190, 1, -1, CatalogueFlags::All, RemoveRecordByFindFunctionCallback,
     one("RemoveRecordByFind( {TOName} ; FindCriteria {; RemoveAllMatches {; SkipTONameCheck {; SkipFieldNameChecks {; SkipConfirmRemoval {; CaseSensitive }}}}} )"),
     "Removes one or more records based on a find criteria.",
     "Remove Record By Find rrbf MoxSorvane Mox Sorvane|",
     pair("    TOName = The name of the table occurrence that contains the record to remove. [Specify \"\" to use the current layout TO; Optionally specify the database file name containing the TO in the format \"FileName.TOName\".]\r"
         "    FindCriteria = A return- or paragraph mark-separated list of \"FieldName=FieldValue\" pairs used to find the record. [Use \"<CR>\" to separate multiple values for a single field.]\r"
         "    RemoveAllMatches = If True, the plug-in will remove all records that match the find criteria. [Default is False, which only removes the first record.]\r"
         "    SkipTONameCheck = If True, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]\r"
         "    SkipFieldNameChecks = If True, the plug-in will not check for the existence of the fields. [Useful if you already know they exist, or don't care if they exist; Default is False.]\r"
         "    SkipConfirmRemoval = If True, the plug-in will not double-check that the record was removed. [Default is False.]\r"
         "    CaseSensitive = If True, the plug-in will preserve the case in the find criteria. [Default is False.]",
         "    TOName = The name of the table occurrence that contains the record to remove. [Specify \"\" to use the current layout TO.]\r"
         "    FindCriteria = A return- or paragraph mark-separated list of \"FieldName=FieldValue\" pairs used to find the record. [Use \"<CR>\" to separate multiple values for a single field.]\r"
         "    RemoveAllMatches = If True, the plug-in will remove all records that match the find criteria. [Default is False, which only removes the first record.]\r"
         "    SkipTONameCheck = If True, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]\r"
         "    SkipFieldNameChecks = If True, the plug-in will not check for the existence of the fields. [Useful if you already know they exist, or don't care if they exist; Default is False.]\r"
         "    SkipConfirmRemoval = If True, the plug-in will not double-check that the record was removed. [Default is False.]\r"
         "    CaseSensitive = If True, the plug-in will preserve the case in the find criteria. [Default is False.]")},
    {"RemoveRecordByID", 200, 1, -1, CatalogueFlags::All, RemoveRecordByIDFunctionCallback,
     one("RemoveRecordByID( {TOName} ; FMRecID {; SkipTONameCheck {; SkipFMRecIDCheck {; SkipConfirmRemoval }}} )"),
     "Removes a record from a table using its internal FileMaker record ID.",
     "Remove Record By ID rrbid MoxSorvane Mox Sorvane|",
     pair("TOName = The name of the table occurrence that contains the record to remove. [Specify \"\" to use the current layout TO; Optionally specify the database file name containing the TO in the format \"FileName.TOName\".]\r"
         "FMRecID = The internal FileMaker record ID of the record to remove.\r"
         "SkipTONameCheck = If True, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]\r"
         "SkipFMRecIDCheck = If True, the plug-in will not check for the existence of a record with this ID. [Useful if you already know it exists; Default is False.]\r"
         "SkipConfirmRemoval = If True, the plug-in will not double-check that the record was removed. [Default is False.]",
         "TOName = The name of the table occurrence that contains the record to remove. [Specify \"\" to use the current layout TO.]\r"
         "FMRecID = The internal FileMaker record ID of the record to remove.\r"
         "SkipTONameCheck = If True, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]\r"
         "SkipFMRecIDCheck = If True, the plug-in will not check for the existence of a record with this ID. [Useful if you already know it exists; Default is False.]\r"
         "SkipConfirmRemoval = If True, the plug-in will not double-check that the record was removed. [Default is False.]")},
    {"RemoveTable", 210, 1, 1, CatalogueFlags::All, RemoveTableFunctionCallback,
     one("RemoveTable( TOName )"),
     "Removes the base table corresponding to the table occurrence name you specify.",
     "Remove Table rt MoxSorvane Mox Sorvane|",
     pair("TOName = The name of the table occurrence cooresponding to the base table you want to remove. [Optionally specify the database file name to remove the base table from in the format \"FileName.TOName\".]\r"
          "Note: If this is FMP 8.5 or above, you must insert a \"Pause\" script step after this script step for this table to be removed.",
          "TOName = The name of the table occurrence cooresponding to the base table you want to remove.\r"
          "Note: If this is FMP 8.5 or above, you must insert a \"Pause\" script step after this script step for this table to be removed.")},
    {"SetFieldValueByFind", 215, 3, -1, CatalogueFlags::All, SetFieldValueByFindFunctionCallback,
     one("SetFieldValueByFind( {TOName} ; FieldName ; FieldValue ; FindCriteria {; SkipTONameCheck {; SkipFieldNameChecks {; CaseSensitive }}} )"),
     "Sets the value of a single field using find criteria.",
     "Set Field Value By Find sfvbf MoxSorvane Mox Sorvane|",
     pair("    TOName = The name of the table occurrence that contains the field to set. [Specify \"\" to use the current layout TO; Optionally specify the database file name containing the TO in the format \"FileName.TOName\".]\r"
         "    FieldName = The table occurrence of the field to set.    FieldValue = The new value for the field.    FindCriteria = A return- or paragraph mark-separated list of \"FieldName=FieldValue\" pairs used to find the record to update. [Use \"<CR>\" to separate multiple values for a single field.]\r"
         "    SkipTONameCheck = If True, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]\r"
         "    SkipFieldNameChecks = If True, the plug-in will not check for the existence of the fields. [Useful if you already know they exist, or don't care if they exist; Default is False.]\r"
         "    CaseSensitive = If True, the plug-in will preserve the case in the find criteria. [Default is False.]",
         "    TOName = The name of the table occurrence that contains the field to ret. [Specify \"\" to use the current layout TO.]\r"
         "    FieldName = The table occurrence of the field to set.    FieldValue = The new value for the field.    FindCriteria = A return- or paragraph mark-separated list of \"FieldName=FieldValue\" pairs used to find the record to update. [Use \"<CR>\" to separate multiple values for a single field.]\r"
         "    SkipTONameCheck = If True, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]\r"
         "    SkipFieldNameChecks = If True, the plug-in will not check for the existence of the fields. [Useful if you already know they exist, or don't care if they exist; Default is False.]\r"
         "    CaseSensitive = If True, the plug-in will preserve the case in the find criteria. [Default is False.]")},
    {"SetFieldValueByID", 216, 2, -1, CatalogueFlags::All, SetFieldValueByIDFunctionCallback,
     one("SetFieldValueByID( {TOName} ; FieldName ; FieldValue {; FMRecID {; SkipTONameCheck {; SkipFieldNameCheck {; SkipFMRecIDCheck }}}} )"),
     "Sets the value of a single field in a record with a specific ID.",
     "Set Field Value By ID sfvbid MoxSorvane Mox Sorvane|",
     pair("    TOName = The name of the table occurrence that contains the field to set. [Specify \"\" to use the current layout TO; Optionally specify the database file name containing the TO in the format \"FileName.TOName\".]\r"
         "    FieldName = The table occurrence of the field to set.    FieldValue = The new value for the field.    FMRecID = The internal FileMaker record ID of the record to update. [Default is the current record ID.]\r"
         "    SkipTONameCheck = If True, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]\r"
         "    SkipFieldNameCheck = If True, the plug-in will not check for the existence of the field. [Useful if you already know it exists; Default is False.]\r"
         "    SkipFMRecIDCheck = If True, the plug-in will not check for the existence of a record with this ID. [Useful if you already know it exists; Default is False.]",
         "    TOName = The name of the table occurrence that contains the field to set. [Specify \"\" to use the current layout TO.]\r"
         "    FieldName = The table occurrence of the field to set.    FieldValue = The new value for the field.    FMRecID = The internal FileMaker record ID of the record to update. [Default is the current record ID.]\r"
         "    SkipTONameCheck = If True, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]\r"
         "    SkipFieldNameCheck = If True, the plug-in will not check for the existence of the field. [Useful if you already know it exists; Default is False.]\r"
         "    SkipFMRecIDCheck = If True, the plug-in will not check for the existence of a record with this ID. [Useful if you already know it exists; Default is False.]")},
    {"TOExists", 220, 1, 1, CatalogueFlags::All, TOExistsFunctionCallback,
     one("TOExists( TOName )"),
     "Checks for the existence of a table occurrence in the current database.",
     "TO Exists toe MoxSorvane Mox Sorvane|",
     pair("TOName = The name of the table occurrence to search for. [Optionally specify the database file name to search for the TO in the format \"FileName.TOName\".]",
          "TOName = The name of the table occurrence to search for.")},
    {"UpdateRecordByFind", 230, 2, -1, CatalogueFlags::All, UpdateRecordByFindFunctionCallback,
     one("UpdateRecordByFind( {TOName} ; FindCriteria ; FieldValues {; UpdateAllMatches {; SkipTONameCheck {; SkipFieldNameChecks {; CaseSensitive }}}} )"),
     "Updates one or more records based on find criteria.",
     "Update Record By Find urbf MoxSorvane Mox Sorvane|",
     pair("    TOName = The name of the table occurrence that contains the record to update. [Specify \"\" to use the current layout TO; Optionally specify the database file name containing the TO in the format \"FileName.TOName\".]\r"
         "    FindCriteria = A return- or paragraph mark-separated list of \"FieldName=FieldValue\" pairs used to find the record. [Use \"<CR>\" to separate multiple values for a single field.]\r"
         "    FieldValues = A return- or paragraph mark-separated list of \"FieldName=FieldValue\" pairs used to update the record. [Use \"<CR>\" to indicate returns in the field values.]\r"
         "    UpdateAllMatches = If True, the plug-in will update all records that match the find criteria. [Default is False, which only updates the first record.]\r"
         "    SkipTONameCheck = If True, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]\r"
         "    SkipFieldNameChecks = If True, the plug-in will not check for the existence of the fields. [Useful if you already know they exist, or don't care if they exist; Default is False.]\r"
         "    CaseSensitive = If True, the plug-in will preserve the case in the find criteria. [Default is False.]",
         "    TOName = The name of the table occurrence that contains the record to update. [Specify \"\" to use the current layout TO.]\r"
         "    FindCriteria = A return- or paragraph mark-separated list of \"FieldName=FieldValue\" pairs used to find the record. [Use \"<CR>\" to separate multiple values for a single field.]\r"
         "    FieldValues = A return- or paragraph mark-separated list of \"FieldName=FieldValue\" pairs used to update the record. [Use \"<CR>\" to indicate returns in the field values.]\r"
         "    UpdateAllMatches = If True, the plug-in will update all records that match the find criteria. [Default is False, which only updates the first record.]\r"
         "    SkipTONameCheck = If True, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]\r"
         "    SkipFieldNameChecks = If True, the plug-in will not check for the existence of the fields. [Useful if you already know they exist, or don't care if they exist; Default is False.]\r"
         "    CaseSensitive = If True, the plug-in will preserve the case in the find criteria. [Default is False.]")},
    {"UpdateRecordByID", 240, 2, -1, CatalogueFlags::All, UpdateRecordByIDFunctionCallback,
     one("UpdateRecordByID( {TOName} ; FMRecID ; FieldValues {; SkipTONameCheck {; SkipFMRecIDCheck {; SkipFieldNameChecks }}} )"),
     "Updates a record in a table occurrence using its internal FileMaker record ID.",
     "Update Record By ID urbid MoxSorvane Mox Sorvane|",
     pair("    TOName = The name of the table occurrence that contains the record to update. [Specify \"\" to use the current layout TO; Optionally specify the database file name containing the TO in the format \"FileName.TOName\".]\r"
         "    FMRecID = The internal FileMaker record ID of the record to update.\r"
         "    FieldValues = A return- or paragraph mark-separated list of \"FieldName=FieldValue\" pairs used to update the record. [Use \"<CR>\" to indicate returns in the field values.]\r"
         "    SkipTONameCheck = If True, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]\r"
         "    SkipFMRecIDCheck = If True, the plug-in will not check for the existence of a record with this ID. [Useful if you already know it exists; Default is False.]\r"
         "    SkipFieldNameChecks = If True, the plug-in will not check for the existence of the fields. [Useful if you already know they exist, or don't care if they exist; Default is False.]",
         "    TOName = The name of the table occurrence that contains the record to update. [Specify \"\" to use the current layout TO.]\r"
         "    FMRecID = The internal FileMaker record ID of the record to update.\r"
         "    FieldValues = A return- or paragraph mark-separated list of \"FieldName=FieldValue\" pairs used to update the record. [Use \"<CR>\" to indicate returns in the field values.]\r"
         "    SkipTONameCheck = If True, the plug-in will not check for the existence of the table occurrence. [Useful if you already know it exists; Default is False.]\r"
         "    SkipFMRecIDCheck = If True, the plug-in will not check for the existence of a record with this ID. [Useful if you already know it exists; Default is False.]\r"
         "    SkipFieldNameChecks = If True, the plug-in will not check for the existence of the fields. [Useful if you already know they exist, or don't care if they exist; Default is False.]")},
    {"Configure", 1002, 0, -1, CatalogueFlags::All, ConfigureFunctionCallback,
     one("Configure{( Option {; PrefName {; PrefValue }} )}"),
     "Allows you to configure the plug-in either with its configuration dialog or by directly setting preferences.",
     "Configure MoxSorvane Mox Sorvane|",
     one("    Calling this function with no parameters will show the Configuration Dialog.\r"
         "    Option = Specify the name of a Tab in the Configuration Dialog to show it opened to that Tab.\r"
         "             Specify \"Get\" with the PrefName parameter to get a preference value. [If not found, and PrefValue is defined, PrefValue will be returned.]\r"
         "             Specify \"Set\" with the PrefName and PrefValue parameters to set a preference value.\r"
         "    PrefName = The table occurrence of the Preference to Get or Set.\r"
         "    PrefValue = The Value of the Preference to Set.")},
    {"Version", 1000, 0, -1, CatalogueFlags::All, VersionFunctionCallback,
     one("Version"),
     "Returns the version of the plug-in.",
     "Version MoxSorvane Mox Sorvane|",
     one("")},
    {"VersionAutoUpdate", 1003, 0, 0, CatalogueFlags::All, VersionAutoUpdateFunctionCallback,
     one("VersionAutoUpdate"),
     "Returns the version of the plug-in in number only format that can easily be used in auto updating plug-ins.",
     "Version Auto Update vau MoxSorvane Mox Sorvane|",
     one("")},
};
// clang-format on

}  // namespace

// Gives callers their way to the table, which is local to this source. The span is a view without
// ownership: it stays valid for the whole run, must not be freed, and its entries are read-only.
// It holds every row on every host, gated ones included, so a caller has to combine it with
// catalogueFlagWord to treat those rows differently. The rows come in the order written, and the
// numbers in the second column do not rise throughout, as the last three are 1002, 1000 and 1003;
// a search by that number therefore has to look at each row.
std::span<const CatalogueEntry> functionCatalogue()
{
    // The span takes its length from the array type, so a row added or removed above needs no
    // count to be kept in step.
    return kCatalogue;
}

// Chooses between two fixed flag words from the row's mark and the host's age. ExecuteSQLEx is
// gated, so it gets kCatalogueFlagsOlderHost when host11Plus is false and kCatalogueFlagsAll when
// it is true; AddField is not gated and gets kCatalogueFlagsAll either way. The host is not
// queried here, so the caller must have worked out its version beforehand and should pass the same
// answer for all rows. Otherwise related functions such as ExecuteSQLEx and GetRecordData, which
// reads the result the former stores, could end up with different words.
std::uint32_t catalogueFlagWord(const CatalogueEntry& entry, bool host11Plus)
{
    // Both conditions are needed: the mark alone would hold the gated functions back on newer
    // hosts too, and the host test alone would give every function the older word. The row stays
    // in the catalogue in either case, and only the word returned for it changes.
    if (entry.flags == CatalogueFlags::HostGated && !host11Plus)
        return kCatalogueFlagsOlderHost;
    // Reached by ungated rows on any host and by gated rows on a newer one. A further
    // CatalogueFlags value would also land here without notice, so a new kind of gating needs its
    // own test above this line.
    return kCatalogueFlagsAll;
}
