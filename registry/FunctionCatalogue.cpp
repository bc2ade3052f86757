#include "FunctionCatalogue.h"

#include "FunctionCallbacks.h"
#include "PluginCallbacks.h"

namespace {

constexpr CatalogueText one(const char* text) { return CatalogueText{text, text}; }
constexpr CatalogueText pair(const char* host11, const char* older) { return CatalogueText{host11, older}; }

constexpr CatalogueEntry kCatalogue[] = {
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
    // Both prototypes begin with four blanks, as registered.
    {"GetTONames", 160, 0, -1, CatalogueFlags::All, GetTONamesFunctionCallback,
     pair("    GetTONames{( FileName )}", "    GetTONames"),
     "Returns a list of table occurrence names from the database.",
     "Get TO Names gton MoxSorvane Mox Sorvane|",
     pair("    FileName = The file name of the database to retrieve the table occurrence names from.", "")},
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

}  // namespace

std::span<const CatalogueEntry> functionCatalogue()
{
    return kCatalogue;
}

std::uint32_t catalogueFlagWord(const CatalogueEntry& entry, bool host11Plus)
{
    if (entry.flags == CatalogueFlags::HostGated && !host11Plus)
        return kCatalogueFlagsOlderHost;
    return kCatalogueFlagsAll;
}
