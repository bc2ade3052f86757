// The schema functions of the built plug-in on the sample solution: their
// failure texts, the type words of AddField and AddTable, schema changes made
// at once on an older host and queued until an idle message on a newer one,
// the type texts of every field class, and the lookups of table occurrences
// and layouts (related fields included).
#include "HostTestSupport.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Unlike the AddTable refusal below, this text does not quote a field name, so one constant serves
// each refused type word. Besides the non-storable types it answers near misses: "Global  Text"
// with two spaces and "Text Global" in the wrong order are both refused.
const std::u16string kTypeRefused =
    u"ERROR: AddField: Unknown field type; specify \"Text\", \"Number\", \"Date\", \"Time\", \"Timestamp\", or "
    u"\"Container\".";

// The name quoted is what the plug-in read before the equals sign, trimmed: "Name = Text" is
// refused with 'Name'. A line without an equals sign, or the empty line after a trailing ¶, has no
// name to quote, so those cases pass an empty string and expect two quotes side by side.
std::u16string addTableTypeRefused(const std::u16string& fieldName)
{
    return u"ERROR: AddTable: Unknown field type for field name '" + fieldName +
           u"'; Specify \"Text\", \"Number\", \"Date\", \"Time\", \"Timestamp\", or \"Container\".";
}

// The part of the answer that comes from the host, number included. The interface 51 test puts the
// function's own prefix in front, such as "ERROR: AddTable: Error Adding Table: ", and compares
// the whole text.
const std::u16string kNotSupported =
    u"Error Executing SQL; FileMaker Error: Function referred to is not supported in this context (1225)";

// The sample solution (files Sample and Archive) with a session on Sample,
// standing on the layout Contacts, record 1; a second session on Archive,
// which has no layout at all.
class SchemaFunctions : public hosttest::HostFixture {
protected:
    // GoogleTest calls just this override, so the base fixture's set-up has to be called by hand,
    // and it comes first because the steps after it already use the host.
    void SetUp() override
    {
        HostFixture::SetUp();
        // With an error code argument remove_all reports a failure there instead of throwing. The
        // code is not looked at: a preferences directory that does not exist yet is a normal
        // start.
        std::error_code ec;
        fs::remove_all(fs::path(MOX_TEST_PREFS_DIR), ec);
        // Tests here drop tables, add fields and change a record, so each one starts by closing
        // what is open and opening the sample solution again. The lists of names and IDs expected
        // below hold only for that starting state.
        host().closeAllFiles();
        std::u16string error;
        // The checks in this method are fatal ones: if the solution, a session or the plug-in is
        // not there, GoogleTest does not run the test body, which would otherwise fail in many
        // misleading places.
        ASSERT_TRUE(host().openSolution(MOX_SAMPLE_SOLUTION, error)) << moxhost::hostUtf8(error);
        session = host().createSession(u"Sample");
        ASSERT_NE(session, 0u);
        archiveSession = host().createSession(u"Archive");
        ASSERT_NE(archiveSession, 0u);
        std::string loadError;
        // The plug-in is loaded here but not yet initialised. Each test calls init() itself,
        // because the host version it needs must be chosen before that.
        ASSERT_TRUE(host().loadPlugin(MOX_PLUGIN, loadError)) << loadError;
    }

    // Gives the host its version and interface number and then starts the plug-in. The defaults
    // stand for a new host, where schema changes are queued; "Pro 8.0v3" with 52 makes them at
    // once, and 51 can run no plug-in SQL. With refuseInCalculation the host turns down a schema
    // change sent while a calculation is being evaluated.
    void init(int16_t api = 56, const std::u16string& version = u"Server 19.6.3", bool refuseInCalculation = false)
    {
        moxhost::HostSwitches switches{version, api, 3};
        switches.refuseSchemaChangeInCalculation = refuseInCalculation;
        // The switches go in before the init message, so that anything the plug-in asks about the
        // host while it starts already gets the chosen version.
        host().setSwitches(switches);
        // The expected answer is 56 whatever interface number the host was given, also for 51 and
        // 52. A fatal check inside a helper leaves just the helper: the calling test goes on and
        // fails at its next steps.
        ASSERT_EQ(host().sendInit(), 56);
    }

    // Evaluates a calculation in the given session and expects the evaluation itself to succeed. A
    // refusal by the plug-in is not an evaluation error: it comes back as an ordinary value
    // beginning with "ERROR:", so the failure tests can use this helper too. The check is a
    // non-fatal one because GoogleTest's fatal checks cannot be used in a function that returns a
    // value.
    moxhost::HostAnswer callIn(uint64_t inSession, const std::u16string& calc)
    {
        auto a = host().evaluate(inSession, calc);
        EXPECT_EQ(a.error, 0) << moxhost::hostUtf8(calc) << ": " << moxhost::hostUtf8(a.errorText);
        return a;
    }
    // Compares by display text, so a numeric 1 and the text "1" look alike. Tests that care about
    // the type of a result take the value from callIn() and look at its type.
    std::u16string eval(const std::u16string& calc)
    {
        return moxhost::hostValueDisplayText(callIn(session, calc).value);
    }
    // Stands for the moment at which a queued change may run. The tests send at least as many of
    // these messages as they have queued changes.
    void idle() { host().sendIdle(0, session); }

    // What the host itself holds, asked without the plug-in.
    std::u16string hostSQL(const std::u16string& sql, const std::u16string& fileName = u"")
    {
        moxhost::HostRows rows;
        // The statement runs in the Sample session, and an empty file name is passed on as it is.
        // Going to the host directly lets a test check the effect of a plug-in call without
        // relying on the plug-in's own lookups.
        const moxhost::HostAnswer a = host().executeSQL(session, sql, fileName, rows);
        // An error is turned into text such as "? error 8309", which differs from the answers the
        // tests expect, so a failed query shows up in the comparison with its number.
        if (a.error != 0)
            return u"? error " + moxhost::hostUtf16(std::to_string(a.error));
        // Rows are joined by a carriage return and columns by a comma, the line form the plug-in's
        // lists use as well. A statement without result rows, such as an UPDATE, gives an empty
        // text, which is how a caller recognises that it succeeded.
        std::u16string out;
        for (const auto& row : rows) {
            if (!out.empty())
                out += u'\r';
            for (size_t c = 0; c < row.size(); ++c)
                out += (c ? u"," : u"") + moxhost::hostValueText(row[c]);
        }
        return out;
    }
    // Reads the type word the host stores, which is not the one sent: a column added as "numeric
    // global" is held as "global decimal". The names are put between apostrophes unchanged and
    // must not contain one themselves.
    std::u16string hostFieldType(const std::u16string& table, const std::u16string& field)
    {
        return hostSQL(u"SELECT FieldType FROM FileMaker_Fields WHERE TableName = '" + table + u"' AND FieldName = '" +
                       field + u"'");
    }
    // The schema statements the plug-in sent, in order.
    std::vector<std::u16string> schemaStatements()
    {
        // Picks the statements by their first word: rfind with position 0 is a prefix test, here
        // in capitals as the plug-in writes them. The error of an entry is not looked at, so a
        // statement the host refused is listed too; the test of changes asked twice counts on
        // that. Entries reach back to the last clearRecord().
        std::vector<std::u16string> out;
        for (const auto& e : host().record())
            if (e.kind == moxhost::RecordEntry::Kind::SQL &&
                (e.text.rfind(u"ALTER", 0) == 0 || e.text.rfind(u"CREATE", 0) == 0 || e.text.rfind(u"DROP", 0) == 0))
                out.push_back(e.text);
        return out;
    }

    // The answer is an owned string because many expected texts are put together at run time, as
    // in addTableTypeRefused(u"Body"). The calculation is a plain literal.
    struct Case {
        const char16_t* calc;
        std::u16string answer;
    };
    // Runs the cases in order against the same host state, so an earlier case that changed
    // something would be seen by the later ones. Session 0 stands for the Sample session; it is
    // free for this use because SetUp() insists that both real sessions are non-zero. A mismatch
    // is reported with its calculation and the rest still run.
    void expectAnswers(const std::vector<Case>& cases, uint64_t inSession = 0)
    {
        for (const Case& c : cases)
            EXPECT_EQ(moxhost::hostValueDisplayText(callIn(inSession ? inSession : session, c.calc).value), c.answer)
                << moxhost::hostUtf8(c.calc);
    }

    // The Sample session has no declaration here because the base fixture supplies it. This second
    // one is for calls that must find no current layout and therefore no default table occurrence.
    uint64_t archiveSession = 0;
};

// ---- Failure texts

TEST_F(SchemaFunctions, SchemaChangesRefuseWhatTheyCannotDoAndChangeNothing)
{
    init();
    // Missing and blank names are caught at different points. An empty name, or "Sample." with
    // nothing after the dot, gets the text that names the parameter; three spaces pass that check
    // and get a second text. Existing names are matched trimmed and without regard to case, yet
    // quoted as typed: " name " is found to be the field Name. The part before the dot decides
    // where to look, so "Archive.Invoices" does not find the Invoices of Sample.
    const std::vector<Case> cases = {
        {u"MoxSorvane_AddField(\"Sample.\"; \"X\")",
         u"ERROR: AddField: You must specify the name of the table occurrence that will receive the new field ('TOName' parameter)."},
        {u"MoxSorvane_AddField(\"Contacts\"; \"\")",
         u"ERROR: AddField: You must specify the name of the field to add ('FieldName' parameter)."},
        // The names are checked before the type.
        {u"MoxSorvane_AddField(\"Contacts\"; \"\"; \"Calculation\")",
         u"ERROR: AddField: You must specify the name of the field to add ('FieldName' parameter)."},
        {u"MoxSorvane_AddField(\"Contacts\"; \"X\"; \"Calculation\")", kTypeRefused},
        {u"MoxSorvane_AddField(\"Contacts\"; \"X\"; \"Summary\")", kTypeRefused},
        {u"MoxSorvane_AddField(\"Contacts\"; \"X\"; \"Global  Text\")", kTypeRefused},
        {u"MoxSorvane_AddField(\"Contacts\"; \"X\"; \"Text Global\")", kTypeRefused},
        {u"MoxSorvane_AddField(\"   \"; \"X\")",
         u"ERROR: AddField: You must specify the Name of the Table to Add the Field to."},
        {u"MoxSorvane_AddField(\"Nope\"; \"X\")", u"ERROR: AddField: A Table named \"Nope\" does not exist."},
        {u"MoxSorvane_AddField(\"Contacts\"; \"   \")",
         u"ERROR: AddField: You must specify the Name of the Field to Add."},
        {u"MoxSorvane_AddField(\"Contacts\"; \" name \")",
         u"ERROR: AddField: A Field named \" name \" already exists in \"Contacts\"."},
        {u"MoxSorvane_AddField(\"Invoice Contacts\"; \"RowID\")",
         u"ERROR: AddField: A Field named \"RowID\" already exists in \"Invoice Contacts\"."},

        {u"MoxSorvane_AddTable(\"\"; \"A=Text\")",
         u"ERROR: AddTable: You must specify the name of the table to add ('TableName' parameter)."},
        {u"MoxSorvane_AddTable(\"Archive.\"; \"A=Text\")",
         u"ERROR: AddTable: You must specify the name of the table to add ('TableName' parameter)."},
        {u"MoxSorvane_AddTable(\"\"; \"\")",
         u"ERROR: AddTable: You must specify the name of the table to add ('TableName' parameter)."},
        {u"MoxSorvane_AddTable(\"Notes\"; \"\")",
         u"ERROR: AddTable: You must specify the field names and field types for the new table ('FieldDefinitions' parameter)."},
        {u"MoxSorvane_AddTable(\"Notes\"; \"Name = Text\")", addTableTypeRefused(u"Name")},
        {u"MoxSorvane_AddTable(\"Notes\"; \"Name=Text \")", addTableTypeRefused(u"Name")},
        {u"MoxSorvane_AddTable(\"Notes\"; \"Name=Text\" & ¶)", addTableTypeRefused(u"")},
        {u"MoxSorvane_AddTable(\"Notes\"; \"Name\")", addTableTypeRefused(u"")},
        {u"MoxSorvane_AddTable(\"Notes\"; \"Name=Text\" & ¶ & \"Body=Memo\")", addTableTypeRefused(u"Body")},
        {u"MoxSorvane_AddTable(\"Notes\"; \"Name=Text\" & ¶ & \"Flag=Global  Number\")", addTableTypeRefused(u"Flag")},
        {u"MoxSorvane_AddTable(\"   \"; \"Name=Text\")",
         u"ERROR: AddTable: You must specify a Name for the new Table."},
        {u"MoxSorvane_AddTable(\"invoices\"; \"Name=Text\")",
         u"ERROR: AddTable: A Table named \"invoices\" already exists."},

        {u"MoxSorvane_RemoveField(\"Sample.\"; \"Notes\")",
         u"ERROR: RemoveField: You must specify the name of the table occurrence to remove the field from ('TOName' parameter)."},
        {u"MoxSorvane_RemoveField(\"Invoices\"; \"\")",
         u"ERROR: RemoveField: You must specify the name of the field to remove ('FieldName' parameter)."},
        {u"MoxSorvane_RemoveField(\"   \"; \"Notes\")",
         u"ERROR: RemoveField: You must specify the Name of the Table to Remove the Field from."},
        {u"MoxSorvane_RemoveField(\"Nope\"; \"Notes\")", u"ERROR: RemoveField: A Table named \"Nope\" does not exist."},
        {u"MoxSorvane_RemoveField(\"Invoices\"; \"  \")",
         u"ERROR: RemoveField: You must specify the Name of the Field to Remove."},
        {u"MoxSorvane_RemoveField(\"Invoices\"; \"Nope\")",
         u"ERROR: RemoveField: A Field named \"Nope\" does not exist in \"Invoices\"."},

        {u"MoxSorvane_RemoveTable(\"\")",
         u"ERROR: RemoveTable: You must specify the table occurrence name of the table to remove ('TOName' parameter)."},
        {u"MoxSorvane_RemoveTable(\"Sample.\")",
         u"ERROR: RemoveTable: You must specify the table occurrence name of the table to remove ('TOName' parameter)."},
        {u"MoxSorvane_RemoveTable(\"   \")", u"ERROR: RemoveTable: You must specify the Name of the Table to Remove."},
        {u"MoxSorvane_RemoveTable(\"Nope\")", u"ERROR: RemoveTable: A Table named \"Nope\" does not exist."},
        {u"MoxSorvane_RemoveTable(\"Archive.Invoices\")",
         u"ERROR: RemoveTable: A Table named \"Invoices\" does not exist."},
    };
    expectAnswers(cases);
    // Without a layout there is no table occurrence to fall back on; a
    // RemoveTable without a name never takes the layout's.
    expectAnswers(
        {
            {u"MoxSorvane_AddField(\"\"; \"X\")",
             u"ERROR: AddField: You must specify the name of the table occurrence that will receive the new field ('TOName' parameter)."},
            {u"MoxSorvane_RemoveField(\"\"; \"X\")",
             u"ERROR: RemoveField: You must specify the name of the table occurrence to remove the field from ('TOName' parameter)."},
        },
        archiveSession);
    // This host queues schema changes, so an empty list at this point shows just that nothing was
    // sent within the calls. The idle messages that follow would bring out a change that was
    // queued in spite of its error answer.
    EXPECT_TRUE(schemaStatements().empty());
    idle();
    idle();
    EXPECT_TRUE(schemaStatements().empty());
    // The four table occurrences are still there, so the RemoveTable cases dropped nothing and no
    // table Notes was added.
    EXPECT_EQ(eval(u"MoxSorvane_GetTONames"), u"Contacts\rInvoices\rInvoice Contacts\rContact Invoices");
}

// A field name the variables cannot hold fails the call instead of leaving
// its column out of a table that is then made without it.
TEST_F(SchemaFunctions, AddTableRefusesAFieldNameItCannotKeep)
{
    // On host 8.0 a schema change is sent within the call, so a table made without the refused
    // column would show at once, with no idle message needed.
    init(52, u"Pro 8.0v3");
    // The tail shared by the three refusals; the name as read is put in front of it. In the first
    // case Title is a valid column and comes first, yet the whole call is refused because of
    // "Price$" on the second line.
    const std::u16string refusal = u"; Variable Names cannot contain the following: \",',$,{,},;";
    const std::vector<Case> cases = {
        {u"MoxSorvane_AddTable(\"Notes\"; \"Title=Text\" & ¶ & \"Price$=Number\")",
         u"ERROR: AddTable: Invalid Variable Name: Price$" + refusal},
        {u"MoxSorvane_AddTable(\"Notes\"; \"Say \\\"hi\\\"=Text\")",
         u"ERROR: AddTable: Invalid Variable Name: Say \"hi\"" + refusal},
        {u"MoxSorvane_AddTable(\"Notes\"; \"a;b=Text\")", u"ERROR: AddTable: Invalid Variable Name: a;b" + refusal},
    };
    expectAnswers(cases);
    EXPECT_TRUE(schemaStatements().empty());
    // Checks the result as well as the statements: there must be no Notes table holding just the
    // Title column.
    EXPECT_EQ(eval(u"MoxSorvane_TOExists(\"Notes\")"), u"0");
}

// A change the host could not make, or whose table or field could never be
// found again, is refused before anything is sent or queued: a queued change
// answers success long before it runs.
TEST_F(SchemaFunctions, ChangesThatCannotHappenAreRefusedBeforeAnythingIsSent)
{
    init();
    // Names holding U+0000 and LF, which no calculation literal can write.
    ASSERT_EQ(hostSQL(u"UPDATE Contacts SET City = 'a' + char(0) + 'b', Email = 'A' + char(10) + 'B' WHERE rowid = 1"),
              u"");
    // Empties the record after the UPDATE that prepares the data, so that the statements checked
    // below come from the plug-in calls that follow. The calculations read that data as
    // Contacts::City and Contacts::Email, since the session stands on record 1.
    host().clearRecord();
    // The same words are used for table, field and table occurrence names; each case adds its own
    // beginning and the parameter's name.
    const std::u16string nul = u"cannot hold the character U+0000";
    // Names are compared as the host would: in "Title=Text¶Seen=Date¶ title =Number" the third
    // name is trimmed to "title", which equals "Title" apart from case, so the field counts as
    // defined twice. A literal ¶ and the LF in Contacts::Email get the same answer. The cases with
    // a final 1 switch off the existence checks, and the name checks must still hold.
    // "Nowhere.Notes" passes the name checks and fails when that file's table list is read.
    const std::vector<Case> cases = {
        {u"MoxSorvane_AddTable(\"A¶B\"; \"X=Text\")",
         u"ERROR: AddTable: The table name cannot hold a line break ('TableName' parameter)."},
        {u"MoxSorvane_AddTable(Contacts::Email; \"X=Text\")",
         u"ERROR: AddTable: The table name cannot hold a line break ('TableName' parameter)."},
        {u"MoxSorvane_AddTable(Contacts::City; \"X=Text\")",
         u"ERROR: AddTable: The table name " + nul + u" ('TableName' parameter)."},
        {u"MoxSorvane_AddTable(\"Notes\"; \"Title=Text¶=Text\")",
         u"ERROR: AddTable: A field definition has no field name."},
        {u"MoxSorvane_AddTable(\"Notes\"; \"Title=Text¶Seen=Date¶ title =Number\")",
         u"ERROR: AddTable: The field \"title\" is defined twice."},
        {u"MoxSorvane_AddTable(\"Notes\"; \"Contacts::Name=Text\")",
         u"ERROR: AddTable: A field name of the field definitions cannot hold \"::\" ('FieldDefinitions' parameter)."},
        {u"MoxSorvane_AddTable(\"Notes\"; Contacts::City & \"=Text\")",
         u"ERROR: AddTable: A field name of the field definitions " + nul + u" ('FieldDefinitions' parameter)."},
        {u"MoxSorvane_AddTable(\"Nowhere.Notes\"; \"Title=Text\")",
         u"ERROR: AddTable: Error Getting Table List: Error Executing SQL; FileMaker Error: File \"Nowhere\" is not "
         u"open."},

        {u"MoxSorvane_AddField(\"Contacts\"; \"A¶B\")",
         u"ERROR: AddField: The field name cannot hold a line break ('FieldName' parameter)."},
        {u"MoxSorvane_AddField(\"Contacts\"; \"Invoices::Total\")",
         u"ERROR: AddField: The field name cannot hold \"::\" ('FieldName' parameter)."},
        {u"MoxSorvane_AddField(\"Contacts\"; Contacts::City)",
         u"ERROR: AddField: The field name " + nul + u" ('FieldName' parameter)."},
        {u"MoxSorvane_AddField(Contacts::City; \"X\"; \"Text\"; 0; 1)",
         u"ERROR: AddField: The table occurrence name " + nul + u" ('TOName' parameter)."},

        {u"MoxSorvane_RemoveField(\"Contacts\"; \" rowid \")",
         u"ERROR: RemoveField: ROWID is the record ID, not a field, and cannot be removed ('FieldName' parameter)."},
        {u"MoxSorvane_RemoveField(\"Contacts\"; \"ROWID\"; 1; 1)",
         u"ERROR: RemoveField: ROWID is the record ID, not a field, and cannot be removed ('FieldName' parameter)."},
        {u"MoxSorvane_RemoveField(\"Contacts\"; Contacts::City; 1; 1)",
         u"ERROR: RemoveField: The field name " + nul + u" ('FieldName' parameter)."},
        {u"MoxSorvane_RemoveField(Contacts::City; \"Name\"; 1; 1)",
         u"ERROR: RemoveField: The table occurrence name " + nul + u" ('TOName' parameter)."},
        {u"MoxSorvane_RemoveTable(Contacts::City)",
         u"ERROR: RemoveTable: The table occurrence name " + nul + u" ('TOName' parameter)."},
    };
    expectAnswers(cases);
    // Only the table list of the file that is not open was asked for.
    for (const auto& e : host().record())
        if (e.kind == moxhost::RecordEntry::Kind::SQL)
            EXPECT_EQ(e.text, u"SELECT \"TableName\" FROM \"FileMaker_Tables\"");
    // A refused change must not be waiting in the queue either. Two messages are sent before the
    // statements and the names are looked at.
    idle();
    idle();
    EXPECT_TRUE(schemaStatements().empty());
    EXPECT_EQ(eval(u"MoxSorvane_GetTONames"), u"Contacts\rInvoices\rInvoice Contacts\rContact Invoices");
    // A name cut off at its line break or at U+0000 would leave a table called "A", so this asks
    // for the shortened name and not for the full one.
    EXPECT_EQ(eval(u"MoxSorvane_TOExists(\"A\")"), u"0");
    // The field list of Contacts must be the original one: no "A" or "X" added, and Name not
    // removed by the cases that skipped the existence checks.
    EXPECT_EQ(
        eval(u"MoxSorvane_GetFieldNames(\"Contacts\")"),
        u"ContactID\rName\rCity\rEmail\rBirthday\rCallAt\rCreated\rTags\rPhoto\rInvoiceTotal\rGreeting\rCurrentUser");
}

// Below interface 52 the fields are read with the host's FieldNames, which
// answers with a layout's fields when a layout has the name asked for, as a
// default layout has: such a name gets an error, never the layout's list.
TEST_F(SchemaFunctions, BelowInterface52ANameSharedWithALayoutIsRefused)
{
    // With interface 51 the plug-in cannot read the fields by SQL, which is what sends these
    // lookups to FieldNames.
    init(51, u"Pro 8.5v1");
    // Follows the quoted name directly, hence the space at its start. The name in front is trimmed
    // but keeps the caller's capitals: " contacts " is quoted as "contacts".
    const std::u16string shared =
        u" names a layout as well as a table occurrence, and before version 11 the host cannot tell the two apart.";
    // Invoice Contacts is a second occurrence of the base table Contacts and no layout has its
    // name, so the full field list of that table can still be read through it.
    const std::u16string contactFields =
        u"ContactID\rName\rCity\rEmail\rBirthday\rCallAt\rCreated\rTags\rPhoto\rInvoiceTotal\rGreeting\rCurrentUser";
    // The default table occurrence is refused like a named one, as the current layout is itself
    // called Contacts. FieldExists answers 0 for such a name, so here a 0 does not prove that the
    // field is missing. The fourth argument 1 leaves out the existence check: GetFieldIDs then
    // fails one step later, at the field ID list and not at the field list, while GetFieldTypes
    // needs no list at all and answers "Text".
    const std::vector<Case> cases = {
        {u"MoxSorvane_GetFieldNames(\"Contacts\")",
         u"ERROR: GetFieldNames: Error Getting Field List: \"Contacts\"" + shared},
        {u"MoxSorvane_GetFieldNames", u"ERROR: GetFieldNames: Error Getting Field List: \"Contacts\"" + shared},
        {u"MoxSorvane_FieldExists(\"Contacts\"; \"Name\")", u"0"},
        {u"MoxSorvane_GetFieldIDs(\" contacts \")",
         u"ERROR: GetFieldIDs: Error Getting Field ID List: \"contacts\"" + shared},
        {u"MoxSorvane_GetFieldIDs(\"Contacts\"; \"Name\"; 0; 1)",
         u"ERROR: GetFieldIDs: Error Getting Field ID List: \"Contacts\"" + shared},
        {u"MoxSorvane_GetFieldIDs(\"Contacts\"; \"Name\")",
         u"ERROR: GetFieldIDs: Error Getting Field List: \"Contacts\"" + shared},
        {u"MoxSorvane_GetFieldTypes(\"Invoices\")",
         u"ERROR: GetFieldTypes: Error Getting Field List: \"Invoices\"" + shared},
        {u"MoxSorvane_GetFieldTypes(\"Contacts\"; \"Name\")",
         u"ERROR: GetFieldTypes: Error Getting Field List: \"Contacts\"" + shared},
        // The host's FieldType names the field itself, which no layout hides.
        {u"MoxSorvane_GetFieldTypes(\"Contacts\"; \"Name\"; 0; 1)", u"Text"},
        // A table occurrence no layout is named after reads as before.
        {u"MoxSorvane_GetFieldNames(\"Invoice Contacts\")", contactFields},
        {u"MoxSorvane_FieldExists(\"Invoice Contacts\"; \"email\")", u"1"},
        {u"MoxSorvane_GetFieldIDs(\"Contact Invoices\")",
         u"InvoiceID=1\rContactID=2\rIssued=3\rTotal=4\rPaid=5\rNotes=6"},
        {u"MoxSorvane_GetFieldTypes(\"Contact Invoices\")",
         u"InvoiceID=Number\rContactID=Number\rIssued=Date\rTotal=Number\rPaid=Number\rNotes=Text"},
        // No such table occurrence or file: no fields, not one without a name.
        {u"MoxSorvane_GetFieldTypes(\"Nope\"; \"\"; 1)",
         u"ERROR: GetFieldTypes: Could not get Field Names or Fields Wanted List was empty."},
        {u"MoxSorvane_GetFieldTypes(\"Nowhere.Contacts\"; \"\"; 1)",
         u"ERROR: GetFieldTypes: Could not get Field Names or Fields Wanted List was empty."},
    };
    expectAnswers(cases);
}

TEST_F(SchemaFunctions, LookupsRefuseWhatTheyCannotFind)
{
    init();
    // The last argument 1, where it is given, turns off the existence check, and an unknown name
    // then yields an empty text or 0 in place of an error. ROWID belongs to no field list, so with
    // the check off it is reported as existing even for "Nope". The texts differ in how they
    // quote: GetLayoutIDs repeats " Nope " with its spaces, GetLayoutFieldNames trims it.
    const std::vector<Case> cases = {
        {u"MoxSorvane_GetFieldNames(\"Sample.\")",
         u"ERROR: GetFieldNames: You must specify the name of the table occurrence to search ('TOName' parameter)."},
        {u"MoxSorvane_GetFieldNames(\"Nope\")", u"ERROR: GetFieldNames: A Table named \"Nope\" does not exist."},
        {u"MoxSorvane_GetFieldNames(\"   \")", u"ERROR: GetFieldNames: You must specify a Table Name."},
        {u"MoxSorvane_GetFieldNames(\"Nope\"; 1)", u""},

        {u"MoxSorvane_FieldExists(\"Sample.\"; \"Name\")",
         u"ERROR: FieldExists: You must specify the name of the table occurrence to search ('TOName' parameter)."},
        {u"MoxSorvane_FieldExists(\"Contacts\")",
         u"ERROR: FieldExists: You must specify the name of the field to search for ('FieldName' parameter)."},
        {u"MoxSorvane_FieldExists(\"Contacts\"; \"\")",
         u"ERROR: FieldExists: You must specify the name of the field to search for ('FieldName' parameter)."},
        {u"MoxSorvane_FieldExists(\"Nope\"; \"Name\")", u"0"},
        {u"MoxSorvane_FieldExists(\"Nope\"; \"rowid\")", u"0"},
        {u"MoxSorvane_FieldExists(\"Nope\"; \"rowid\"; 1)", u"1"},
        {u"MoxSorvane_FieldExists(\"   \"; \"Name\")", u"0"},
        {u"MoxSorvane_FieldExists(\"Contacts\"; \"   \")", u"0"},

        {u"MoxSorvane_GetFieldIDs(\"Sample.\")",
         u"ERROR: GetFieldIDs: You must specify the name of the table occurrence to search ('TOName' parameter)."},
        {u"MoxSorvane_GetFieldIDs(\"Nope\")", u"ERROR: GetFieldIDs: A Table named \"Nope\" does not exist."},
        {u"MoxSorvane_GetFieldIDs(\"Nope\"; \"Name\")", u"ERROR: GetFieldIDs: A Table named \"Nope\" does not exist."},
        {u"MoxSorvane_GetFieldIDs(\"Contacts\"; \"Nope\")",
         u"ERROR: GetFieldIDs: A Field named \"Nope\" does not exist in the Table named \"Contacts\"."},
        {u"MoxSorvane_GetFieldIDs(\"Contacts\"; \"  \")", u"ERROR: GetFieldIDs: You must specify a Field Name."},
        {u"MoxSorvane_GetFieldIDs(\"   \")", u"ERROR: GetFieldIDs: You must specify a Table Name."},
        {u"MoxSorvane_GetFieldIDs(\"Contacts\"; \"Nope\"; 0; 1)", u"0"},

        {u"MoxSorvane_GetFieldTypes(\"Sample.\")",
         u"ERROR: GetFieldTypes: You must specify the name of the table occurrence to search ('TOName' parameter)."},
        {u"MoxSorvane_GetFieldTypes(\"Nope\")", u"ERROR: GetFieldTypes: A Table named \"Nope\" does not exist."},
        {u"MoxSorvane_GetFieldTypes(\"Contacts\"; \"Nope\")",
         u"ERROR: GetFieldTypes: A Field named \"Nope\" does not exist in the Table named \"Contacts\"."},
        {u"MoxSorvane_GetFieldTypes(\"Contacts\"; \"  \")", u"ERROR: GetFieldTypes: You must specify a Field Name."},
        {u"MoxSorvane_GetFieldTypes(\"   \")", u"ERROR: GetFieldTypes: You must specify a Table Name."},
        {u"MoxSorvane_GetFieldTypes(\"Contacts\"; \"Nope\"; 0; 1)", u""},

        {u"MoxSorvane_GetTOIDs(\"   \")", u"ERROR: GetTOIDs: You must specify a Table Name."},
        {u"MoxSorvane_GetTOIDs(\"Nope\")", u"ERROR: GetTOIDs: A Table named \"Nope\" does not exist."},
        {u"MoxSorvane_GetTOIDs(\"Nope\"; 1)", u"0"},
        {u"MoxSorvane_GetBaseTableNames(\"   \")", u"ERROR: GetBaseTableNames: You must specify a Table Name."},
        {u"MoxSorvane_GetBaseTableNames(\"Archive.Contacts\")",
         u"ERROR: GetBaseTableNames: A Table named \"Contacts\" does not exist."},
        {u"MoxSorvane_GetBaseTableNames(\"Nope\"; 1)", u""},

        {u"MoxSorvane_GetLayoutIDs(\" Nope \")", u"ERROR: GetLayoutIDs: A Layout named \" Nope \" does not exist."},
        {u"MoxSorvane_GetLayoutIDs(\"   \")", u"ERROR: GetLayoutIDs: You must specify a Layout Name."},
        {u"MoxSorvane_GetLayoutIDs(\"Nope\"; 1)", u"0"},
        {u"MoxSorvane_GetLayoutFieldNames(\" Nope \")",
         u"ERROR: GetLayoutFieldNames: A Layout named \"Nope\" does not exist."},
        {u"MoxSorvane_GetLayoutFieldNames(\"   \")", u"ERROR: GetLayoutFieldNames: You must specify a Layout Name."},
        {u"MoxSorvane_LayoutExists(\"\")",
         u"ERROR: LayoutExists: You must specify the name of the layout to search for ('LayoutName' parameter)."},
        {u"MoxSorvane_LayoutExists(\"   \")", u"0"},
        {u"MoxSorvane_LayoutExists(\"Nope\")", u"0"},
        // A layout name is used whole: no file part is split off.
        {u"MoxSorvane_LayoutExists(\"Sample.Contacts\")", u"0"},
    };
    expectAnswers(cases);
    // Nothing to fall back on in a file without layouts.
    expectAnswers(
        {
            {u"MoxSorvane_GetFieldNames",
             u"ERROR: GetFieldNames: You must specify the name of the table occurrence to search ('TOName' parameter)."},
            {u"MoxSorvane_FieldExists(\"\"; \"Total\")",
             u"ERROR: FieldExists: You must specify the name of the table occurrence to search ('TOName' parameter)."},
            {u"MoxSorvane_GetFieldIDs",
             u"ERROR: GetFieldIDs: You must specify the name of the table occurrence to search ('TOName' parameter)."},
            {u"MoxSorvane_GetFieldTypes",
             u"ERROR: GetFieldTypes: You must specify the name of the table occurrence to search ('TOName' parameter)."},
            {u"MoxSorvane_GetLayoutFieldNames",
             u"ERROR: GetLayoutFieldNames: You must specify the name of the layout to search ('LayoutName' parameter)."},
            {u"MoxSorvane_GetLayoutNames", u""},
        },
        archiveSession);
    // A list without lines reaches the host as an empty text; an empty text
    // result leaves the host's result unwritten.
    EXPECT_EQ(callIn(session, u"MoxSorvane_GetFieldNames(\"Nope\"; 1)").value.type, moxhost::ValueType::Text);
    // Both results display as an empty text, so eval() could not tell them apart; the type has to
    // be compared.
    EXPECT_EQ(callIn(session, u"MoxSorvane_GetBaseTableNames(\"Nope\"; 1)").value.type, moxhost::ValueType::Empty);
}

TEST_F(SchemaFunctions, GetBaseTableNamesNeedsHost11AndTheOthersDoNot)
{
    init(51, u"Pro 8.5v1");
    // The version check comes before the parameters are looked at: even "   " gets this answer and
    // not the text about a missing table name.
    const std::u16string gate =
        u"ERROR: GetBaseTableNames: This function is not available for this version of FileMaker Pro.";
    // The last three cases are the counterpart: table occurrence IDs and layouts can be read on
    // this host, so the refusal belongs to the one function and not to the whole plug-in.
    const std::vector<Case> cases = {
        {u"MoxSorvane_GetBaseTableNames", gate},
        {u"MoxSorvane_GetBaseTableNames(\"Invoices\")", gate},
        {u"MoxSorvane_GetBaseTableNames(\"   \")", gate},
        {u"MoxSorvane_GetTOIDs(\"Invoices\")", u"1065090"},
        {u"MoxSorvane_GetLayoutIDs(\"Invoice List\")", u"4"},
        {u"MoxSorvane_LayoutExists(\"contact details\")", u"1"},
    };
    expectAnswers(cases);
}

// ---- Type words

TEST_F(SchemaFunctions, EveryTypeWordOfAddFieldGivesItsColumnType)
{
    // A host that makes the change within the call lets each row check the statement and its
    // result straight away, without idle messages.
    init(52, u"Pro 8.0v3");
    // One row for each way of writing a type. The word is trimmed and its case ignored, and an
    // omitted or empty type means text. A global field can be asked for by the word or by the
    // third argument, and asking both ways still gives a single "global", as "GlobalNumber" with 1
    // shows. The two columns differ in word order and in names: numeric is held as decimal,
    // longvarbinary as binary.
    struct Row {
        const char16_t* arguments;  // after "Invoices"; "F<n>"
        const char16_t* sqlType;
        const char16_t* hostType;  // as FileMaker_Fields holds it
    } rows[] = {
        {u"", u"varchar", u"varchar"},
        {u"; \"\"", u"varchar", u"varchar"},
        {u"; \"  Text  \"", u"varchar", u"varchar"},
        {u"; \"text\"; 0", u"varchar", u"varchar"},
        {u"; \"TEXT\"; 1", u"varchar global", u"global varchar"},
        {u"; \"GlobalText\"", u"varchar global", u"global varchar"},
        {u"; \"global text\"; 1", u"varchar global", u"global varchar"},
        {u"; \"Number\"", u"numeric", u"decimal"},
        {u"; \"Number\"; 1", u"numeric global", u"global decimal"},
        {u"; \"GlobalNumber\"; 1", u"numeric global", u"global decimal"},
        {u"; \"Global Number\"", u"numeric global", u"global decimal"},
        {u"; \"date\"", u"date", u"date"},
        {u"; \"Date\"; 1", u"date global", u"global date"},
        {u"; \"GLOBALDATE\"", u"date global", u"global date"},
        {u"; \"Global Date\"", u"date global", u"global date"},
        {u"; \"Time\"", u"time", u"time"},
        {u"; \"Time\"; 1", u"time global", u"global time"},
        {u"; \"GlobalTime\"", u"time global", u"global time"},
        {u"; \"Global Time\"", u"time global", u"global time"},
        {u"; \"Timestamp\"", u"timestamp", u"timestamp"},
        {u"; \"timestamp\"; 1", u"timestamp global", u"global timestamp"},
        {u"; \"GlobalTimestamp\"", u"timestamp global", u"global timestamp"},
        {u"; \"Global Timestamp\"", u"timestamp global", u"global timestamp"},
        {u"; \"Container\"", u"longvarbinary", u"binary"},
        {u"; \"Container\"; 1", u"longvarbinary global", u"global binary"},
        {u"; \"GlobalContainer\"", u"longvarbinary global", u"global binary"},
        {u"; \"Global Container\"", u"longvarbinary global", u"global binary"},
    };
    // The fields stay in Invoices for the whole loop, so each row needs a new name, F1, F2 and so
    // on; a repeated name would be refused as already existing.
    int n = 0;
    for (const Row& r : rows) {
        const std::u16string field = u"F" + moxhost::hostUtf16(std::to_string(++n));
        SCOPED_TRACE(moxhost::hostUtf8(r.arguments));
        // Emptied for each row, so that exactly one statement is expected every time and it is
        // sent[0].
        host().clearRecord();
        EXPECT_EQ(eval(u"MoxSorvane_AddField(\"Invoices\"; \"" + field + u"\"" + r.arguments + u")"),
                  u"A field named \"" + field + u"\" was added to \"Invoices\".");
        const std::vector<std::u16string> sent = schemaStatements();
        // A fatal check, because the next line reads the first element and must not do so on an
        // empty list.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], u"ALTER TABLE \"Invoices\" ADD \"" + field + u"\" " + r.sqlType);
        // The statement alone would not show that the host understood it, so the stored type of
        // the new field is read back as well.
        EXPECT_EQ(hostFieldType(u"Invoices", field), r.hostType);
    }
}

TEST_F(SchemaFunctions, AddTableTakesTheTypeWordsInLineOrderAndOnlyGlobalWordsAsGlobal)
{
    init(52, u"Pro 8.0v3");
    // Nine definitions, one on each line, cover the six types and three ways of writing a global
    // one. AddTable is given no separate global argument here, so the word itself has to carry it.
    EXPECT_EQ(eval(u"MoxSorvane_AddTable(\"Notes\"; \"Title=Text\" & ¶ & \"Count=number\" & ¶ & \"Due=DATE\" & ¶ & "
                   u"\"At=Time\" & ¶ & \"Stamp=Timestamp\" & ¶ & \"Scan=Container\" & ¶ & \"Flag=GlobalNumber\" & ¶ & "
                   u"\"Mark=Global Text\" & ¶ & \"Since=globaldate\")"),
              u"A table named \"Notes\" was added.");
    const std::vector<std::u16string> sent = schemaStatements();
    ASSERT_EQ(sent.size(), 1u);
    // The columns must appear in the order of the lines, since that becomes the field order of the
    // new table, and a global column has "global" after its type.
    EXPECT_EQ(sent[0],
              u"CREATE TABLE \"Notes\" (\"Title\" varchar, \"Count\" numeric, \"Due\" date, \"At\" time, \"Stamp\" "
              u"timestamp, \"Scan\" longvarbinary, \"Flag\" numeric global, \"Mark\" varchar global, \"Since\" date "
              u"global)");
    // Reads the types back in the plug-in's own wording, which does not depend on how they were
    // typed: "number" returns as Number and "globaldate" as Global Date.
    EXPECT_EQ(eval(u"MoxSorvane_GetFieldTypes(\"Notes\")"),
              u"Title=Text\rCount=Number\rDue=Date\rAt=Time\rStamp=Timestamp\rScan=Container\rFlag=Global Number\r"
              u"Mark=Global Text\rSince=Global Date");
}

// ---- Schema changes at once, on a host before 8.5

TEST_F(SchemaFunctions, OnHost80SchemaChangesAreMadeWithinTheCall)
{
    // No idle message is sent in this test, so each lookup that sees a change proves that the call
    // before it had already made it.
    init(52, u"Pro 8.0v3");
    EXPECT_EQ(eval(u"MoxSorvane_AddTable(\"Notes\"; \"Title=Text\" & ¶ & \"Seen=Date\")"),
              u"A table named \"Notes\" was added.");
    EXPECT_EQ(eval(u"MoxSorvane_GetFieldNames(\"Notes\")"), u"Title\rSeen");
    // The field is created under the trimmed name Body, as the type list shows, while the answer
    // repeats both names just as the caller wrote them.
    EXPECT_EQ(eval(u"MoxSorvane_AddField(\"notes\"; \" Body \"; \"Text\")"),
              u"A field named \" Body \" was added to \"notes\".");
    EXPECT_EQ(eval(u"MoxSorvane_GetFieldTypes(\"Notes\")"), u"Title=Text\rSeen=Date\rBody=Text");
    // Asks the host itself: 0 means that the table is there and has no records, whereas a missing
    // table would give an error text.
    EXPECT_EQ(hostSQL(u"SELECT COUNT(*) FROM Notes"), u"0");
    EXPECT_EQ(eval(u"MoxSorvane_RemoveField(\"Notes\"; \"Seen\")"),
              u"The field named \"Seen\" was removed from \"Notes\".");
    EXPECT_EQ(eval(u"MoxSorvane_FieldExists(\"Notes\"; \"Seen\")"), u"0");
    EXPECT_EQ(eval(u"MoxSorvane_GetFieldNames(\"Notes\")"), u"Title\rBody");
    EXPECT_EQ(eval(u"MoxSorvane_RemoveTable(\"Notes\")"),
              u"The table with the table occurrence named \"Notes\" was removed.");
    EXPECT_EQ(eval(u"MoxSorvane_TOExists(\"Notes\")"), u"0");

    // The base table goes, and every occurrence of it with it.
    EXPECT_EQ(eval(u"MoxSorvane_RemoveTable(\"Invoice Contacts\")"),
              u"The table with the table occurrence named \"Invoice Contacts\" was removed.");
    // Invoice Contacts stands on the base table Contacts, so the occurrence named Contacts
    // disappears as well, although the call did not name it.
    EXPECT_EQ(eval(u"MoxSorvane_GetTONames"), u"Invoices\rContact Invoices");
    // Two rows, because both remaining occurrences stand on the base table Invoices.
    EXPECT_EQ(hostSQL(u"SELECT BaseTableName FROM FileMaker_Tables"), u"Invoices\rInvoices");
}

TEST_F(SchemaFunctions, OnHost80TheHostsRefusalIsTheAnswer)
{
    // This host both sends the change within the calculation and refuses it there, which makes the
    // host's own error the answer of each call.
    init(52, u"Pro 8.0v3", true);
    const std::u16string refused = u"Error Executing SQL; FileMaker Error: ";
    // Only the beginning of the answer is fixed in these rows; what the host adds after it is not
    // compared.
    const struct {
        const char16_t* calc;
        std::u16string prefix;
    } rows[] = {
        {u"MoxSorvane_AddField(\"Invoices\"; \"Due\"; \"Date\")", u"ERROR: AddField: Error Adding Field: " + refused},
        {u"MoxSorvane_AddTable(\"Notes\"; \"Title=Text\")", u"ERROR: AddTable: Error Adding Table: " + refused},
        {u"MoxSorvane_RemoveField(\"Invoices\"; \"Notes\")", u"ERROR: RemoveField: Error Removing Field: " + refused},
        {u"MoxSorvane_RemoveTable(\"Contact Invoices\")", u"ERROR: RemoveTable: Error Removing Table: " + refused},
    };
    for (const auto& r : rows) {
        const std::u16string answer = eval(r.calc);
        // An answer shorter than the prefix is simply returned whole by substr and fails the
        // comparison, so no length check is needed.
        EXPECT_EQ(answer.substr(0, r.prefix.size()), r.prefix) << moxhost::hostUtf8(answer);
    }
    // Here the names come from FieldNames: the table occurrence no layout is
    // named after.
    EXPECT_EQ(eval(u"MoxSorvane_GetFieldNames(\"Contact Invoices\")"),
              u"InvoiceID\rContactID\rIssued\rTotal\rPaid\rNotes");
    // The refused calls left the four table occurrences in place: no Notes added and Contact
    // Invoices not removed.
    EXPECT_EQ(eval(u"MoxSorvane_GetTONames"), u"Contacts\rInvoices\rInvoice Contacts\rContact Invoices");
}

// ---- Schema changes queued, on hosts from 8.5 on

// Each change answers success at once, before it is made; the idle message
// after it makes it. The host here refuses a schema change inside a
// calculation, so only the queue can have made it.
TEST_F(SchemaFunctions, From85OnSchemaChangesWaitForTheNextIdleMessage)
{
    // "Pro 8.5v1" has interface 52, the same as "Pro 8.0v3" in the tests above, so the version
    // text, not the interface number, is what sets a queueing host apart from one that changes the
    // schema at once.
    const struct {
        int16_t api;
        const char16_t* version;
    } hosts[] = {{52, u"Pro 8.5v1"}, {56, u"Server 19.6.3"}};
    for (const auto& h : hosts) {
        SCOPED_TRACE(moxhost::hostUtf8(h.version));
        // SetUp() has loaded the plug-in for the first host, and the end of each round unloads it.
        // The second round therefore loads it again and starts it against its own host version,
        // with nothing carried over from the first.
        if (!host().pluginLoaded()) {
            std::string error;
            ASSERT_TRUE(host().loadPlugin(MOX_PLUGIN, error)) << error;
        }
        init(h.api, h.version, true);
        // The four statements are checked by position further down, so the record must not still
        // hold those of the previous host.
        host().clearRecord();

        EXPECT_EQ(eval(u"MoxSorvane_AddTable(\"Notes\"; \"Title=Text\" & ¶ & \"Seen=GlobalDate\")"),
                  u"A table named \"Notes\" was added.");
        EXPECT_EQ(eval(u"MoxSorvane_TOExists(\"Notes\")"), u"0");
        // The existence check looks at what the host holds now and not at the queue. A field can
        // therefore not be added to a table that is still waiting: the script has to let an idle
        // message pass in between.
        EXPECT_EQ(eval(u"MoxSorvane_AddField(\"Notes\"; \"Body\")"),
                  u"ERROR: AddField: A Table named \"Notes\" does not exist.");
        // Neither the queued table nor the refused field has reached the host so far.
        EXPECT_TRUE(schemaStatements().empty());
        idle();
        EXPECT_EQ(eval(u"MoxSorvane_GetFieldTypes(\"Notes\")"), u"Title=Text\rSeen=Global Date");

        EXPECT_EQ(eval(u"MoxSorvane_AddField(\"Notes\"; \"Body\"; \"Number\")"),
                  u"A field named \"Body\" was added to \"Notes\".");
        // The answer above already said that the field was added, yet the list is unchanged until
        // the idle message. The same pattern follows for removing a field and a table: first the
        // old state, then idle, then the new one.
        EXPECT_EQ(eval(u"MoxSorvane_GetFieldNames(\"Notes\")"), u"Title\rSeen");
        idle();
        EXPECT_EQ(eval(u"MoxSorvane_GetFieldNames(\"Notes\")"), u"Title\rSeen\rBody");
        EXPECT_EQ(eval(u"MoxSorvane_GetFieldTypes(\"Notes\"; \"body\")"), u"Number");

        EXPECT_EQ(eval(u"MoxSorvane_RemoveField(\"Notes\"; \"Seen\")"),
                  u"The field named \"Seen\" was removed from \"Notes\".");
        EXPECT_EQ(eval(u"MoxSorvane_FieldExists(\"Notes\"; \"Seen\")"), u"1");
        idle();
        EXPECT_EQ(eval(u"MoxSorvane_FieldExists(\"Notes\"; \"Seen\")"), u"0");
        EXPECT_EQ(eval(u"MoxSorvane_GetFieldTypes(\"Notes\")"), u"Title=Text\rBody=Number");

        EXPECT_EQ(eval(u"MoxSorvane_RemoveTable(\"Notes\")"),
                  u"The table with the table occurrence named \"Notes\" was removed.");
        EXPECT_EQ(eval(u"MoxSorvane_TOExists(\"Notes\")"), u"1");
        // This last change also removes Notes, so that the next host in the loop can add a table
        // of that name again.
        idle();
        EXPECT_EQ(eval(u"MoxSorvane_TOExists(\"Notes\")"), u"0");

        // Every statement ran at an idle message, none inside a calculation.
        const std::vector<std::u16string> sent = schemaStatements();
        // Four changes were asked for and four sent; the refused AddField left no statement
        // behind. The check is fatal because the elements are read by index next.
        ASSERT_EQ(sent.size(), 4u);
        EXPECT_EQ(sent[0], u"CREATE TABLE \"Notes\" (\"Title\" varchar, \"Seen\" date global)");
        EXPECT_EQ(sent[1], u"ALTER TABLE \"Notes\" ADD \"Body\" numeric");
        EXPECT_EQ(sent[2], u"ALTER TABLE \"Notes\" DROP \"Seen\"");
        EXPECT_EQ(sent[3], u"DROP TABLE \"Notes\"");
        // Looks at the statements that name Notes in double quotes and are not a SELECT. Since
        // this host refuses schema changes inside a calculation, an error of 0 shows that they ran
        // outside one.
        for (const auto& e : host().record())
            if (e.kind == moxhost::RecordEntry::Kind::SQL && e.text.find(u"Notes\"") != std::u16string::npos &&
                e.text.rfind(u"SELECT", 0) != 0)
                EXPECT_EQ(e.error, 0) << moxhost::hostUtf8(e.text);
        host().unloadPlugin();
    }
}

// A second call before the idle message passes the checks again and queues
// the statement twice; the second one fails later, where nobody sees it.
TEST_F(SchemaFunctions, AChangeAskedTwiceBeforeTheIdleMessageIsQueuedTwice)
{
    init();
    // Both rounds get the same success answers, because nothing has run in between: Due is still
    // missing and Contact Invoices still exists when the second round checks them.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(eval(u"MoxSorvane_AddField(\"Invoices\"; \"Due\"; \"Date\")"),
                  u"A field named \"Due\" was added to \"Invoices\".");
        EXPECT_EQ(eval(u"MoxSorvane_RemoveTable(\"Contact Invoices\")"),
                  u"The table with the table occurrence named \"Contact Invoices\" was removed.");
    }
    // One message for each of the four queued changes; the statements are counted only after all
    // of them.
    for (int i = 0; i < 4; ++i)
        idle();
    const std::vector<std::u16string> sent = schemaStatements();
    ASSERT_EQ(sent.size(), 4u);
    // The queue keeps the order of the calls, add, remove, add, remove, so the first equals the
    // third and the second equals the fourth. The repeats are recorded although the table they
    // name is gone by then.
    EXPECT_EQ(sent[0], sent[2]);
    EXPECT_EQ(sent[1], sent[3]);
    // Removing Contact Invoices drops its base table Invoices, so the occurrence Invoices goes too
    // and two of the four names remain.
    EXPECT_EQ(eval(u"MoxSorvane_GetTONames"), u"Contacts\rInvoice Contacts");
}

// Another file named in FileName.TOName: the queued statement runs there,
// whichever file is current at the idle message.
TEST_F(SchemaFunctions, AQueuedChangeRunsOnTheFileItNames)
{
    init();
    // The answer names the table occurrence without its file, so it does not show where the change
    // will be made; the lookups after the idle messages do.
    EXPECT_EQ(eval(u"MoxSorvane_AddField(\"Archive.Archived Invoices\"; \"Note\")"),
              u"A field named \"Note\" was added to \"Archived Invoices\".");
    EXPECT_EQ(eval(u"MoxSorvane_AddTable(\"Archive.Boxes\"; \"Label=Text\")"), u"A table named \"Boxes\" was added.");
    // Both messages are sent with the Sample session, which is what makes the file named in the
    // call matter.
    idle();
    idle();
    EXPECT_EQ(eval(u"MoxSorvane_GetFieldNames(\"Archive.Archived Invoices\")"), u"InvoiceID\rIssued\rTotal\rNote");
    EXPECT_EQ(eval(u"MoxSorvane_GetTONames(\"Archive\")"), u"Archived Invoices\rBoxes");
    // No Boxes here: the new table went to Archive and not to the file that was current when the
    // statement ran.
    EXPECT_EQ(eval(u"MoxSorvane_GetTONames"), u"Contacts\rInvoices\rInvoice Contacts\rContact Invoices");
}

// Where the host can run no plug-in SQL (interface 51), nothing waits for a
// queue that could never run it: the host's error is the answer at once.
TEST_F(SchemaFunctions, AtInterface51TheHostsErrorComesAtOnce)
{
    // The version is one that queues when its interface is 52, so the interface number alone makes
    // the difference here.
    init(51, u"Pro 8.5v1");
    // Each name passes the plug-in's own checks first; the error arises when the statement is
    // handed to the host, as the words "Error Adding Field" and the like show.
    const std::vector<Case> cases = {
        {u"MoxSorvane_AddField(\"Invoices\"; \"Due\"; \"Date\")",
         u"ERROR: AddField: Error Adding Field: " + kNotSupported},
        {u"MoxSorvane_AddTable(\"Notes\"; \"Title=Text\")", u"ERROR: AddTable: Error Adding Table: " + kNotSupported},
        // Here the field check reads FieldNames: the table occurrence no
        // layout is named after.
        {u"MoxSorvane_RemoveField(\"Contact Invoices\"; \"Notes\")",
         u"ERROR: RemoveField: Error Removing Field: " + kNotSupported},
        {u"MoxSorvane_RemoveTable(\"Invoices\")", u"ERROR: RemoveTable: Error Removing Table: " + kNotSupported},
    };
    expectAnswers(cases);
    // A change left in a queue would get its chance now, before the tables and fields are compared
    // with their original state.
    idle();
    EXPECT_EQ(eval(u"MoxSorvane_GetTOIDs"),
              u"Contacts=1065089\rInvoices=1065090\rInvoice Contacts=1065091\rContact Invoices=1065092");
    // Asked of the host directly, because at this interface the plug-in refuses to list the fields
    // of Invoices, a name that a layout has too.
    EXPECT_EQ(hostSQL(u"SELECT FieldName FROM FileMaker_Fields WHERE TableName = 'Invoices'"),
              u"InvoiceID\rContactID\rIssued\rTotal\rPaid\rNotes");
}

// ---- Fields

TEST_F(SchemaFunctions, TypeTextsOfEveryFieldClass)
{
    // One field for each class. A calculation shows its result type in brackets, a summary shows
    // none, and a global field has "Global" in front of its type. Both ways of reading must
    // produce this same text.
    const std::u16string all =
        u"ContactID=Number\rName=Text\rCity=Text\rEmail=Text\rBirthday=Date\rCallAt=Time\rCreated=Timestamp\r"
        u"Tags=Text\rPhoto=Container\rInvoiceTotal=Summary\rGreeting=Calculation (Text)\rCurrentUser=Global Text";
    // By SQL over FileMaker_Fields, and by the host's FieldType calculation.
    const struct {
        int16_t api;
        const char16_t* version;
    } hosts[] = {{56, u"Server 19.6.3"}, {52, u"Pro 8.0v3"}};
    for (const auto& h : hosts) {
        SCOPED_TRACE(moxhost::hostUtf8(h.version));
        if (!host().pluginLoaded()) {
            std::string error;
            ASSERT_TRUE(host().loadPlugin(MOX_PLUGIN, error)) << error;
        }
        init(h.api, h.version);
        // "invoice contacts" is another occurrence of the same base table and gives the same list,
        // whatever the case of its name. With a field name the answer is the bare type without
        // "Name=". ROWID is answered as Number although it does not appear in the list.
        const std::vector<Case> cases = {
            {u"MoxSorvane_GetFieldTypes", all},
            {u"MoxSorvane_GetFieldTypes(\"invoice contacts\")", all},
            {u"MoxSorvane_GetFieldTypes(\"Contacts\"; \"InvoiceTotal\")", u"Summary"},
            {u"MoxSorvane_GetFieldTypes(\"Contacts\"; \"greeting\")", u"Calculation (Text)"},
            {u"MoxSorvane_GetFieldTypes(\"Contacts\"; \"CurrentUser\")", u"Global Text"},
            {u"MoxSorvane_GetFieldTypes(\"Contacts\"; \"Photo\")", u"Container"},
            {u"MoxSorvane_GetFieldTypes(\"\"; \"CallAt\")", u"Time"},
            {u"MoxSorvane_GetFieldTypes(\"Contacts\"; \"ROWID\")", u"Number"},
            {u"MoxSorvane_GetFieldTypes(\"Contact Invoices\"; \"Issued\")", u"Date"},
        };
        expectAnswers(cases);
        // The plug-in has to be started anew for the next host version, so it is unloaded here and
        // loaded again at the top of the loop.
        host().unloadPlugin();
    }
}

TEST_F(SchemaFunctions, FieldNamesIDsAndExistence)
{
    init();
    // Spaces around both parts of " Archive . Archived Invoices " are ignored. ROWID counts as
    // existing but has no field ID, so its ID is 0; a 0 from GetFieldIDs is thus not by itself a
    // sign of a missing field. Total is found through Contact Invoices and not through Contacts,
    // since a lookup stays within the one table occurrence.
    const std::vector<Case> cases = {
        // The current layout's table occurrence, by default.
        {u"MoxSorvane_GetFieldNames",
         u"ContactID\rName\rCity\rEmail\rBirthday\rCallAt\rCreated\rTags\rPhoto\rInvoiceTotal\rGreeting\rCurrentUser"},
        {u"MoxSorvane_GetFieldNames(\"Contact Invoices\")", u"InvoiceID\rContactID\rIssued\rTotal\rPaid\rNotes"},
        {u"MoxSorvane_GetFieldNames(\" Archive . Archived Invoices \")", u"InvoiceID\rIssued\rTotal"},
        {u"MoxSorvane_GetFieldIDs(\"Invoices\")", u"InvoiceID=1\rContactID=2\rIssued=3\rTotal=4\rPaid=5\rNotes=6"},
        {u"MoxSorvane_GetFieldIDs(\"\"; \"Email\")", u"4"},
        {u"MoxSorvane_GetFieldIDs(\"invoices\"; \"notes\")", u"6"},
        {u"MoxSorvane_GetFieldIDs(\"Contacts\"; \"rowid\")", u"0"},
        {u"MoxSorvane_GetFieldIDs(\"Archive.Archived Invoices\"; \"Total\")", u"3"},
        {u"MoxSorvane_FieldExists(\"\"; \"email\")", u"1"},
        {u"MoxSorvane_FieldExists(\"Contacts\"; \"Total\")", u"0"},
        {u"MoxSorvane_FieldExists(\"Contact Invoices\"; \"Total\")", u"1"},
        {u"MoxSorvane_FieldExists(\"Archive.Archived Invoices\"; \"Total\")", u"1"},
        {u"MoxSorvane_FieldExists(\"Invoices\"; \"ROWID\")", u"1"},
    };
    expectAnswers(cases);
    // Existence and a single ID are numbers, while a single type is text. The display texts
    // compared above would not show a change from one to the other.
    EXPECT_EQ(callIn(session, u"MoxSorvane_FieldExists(\"\"; \"Name\")").value.type, moxhost::ValueType::Number);
    EXPECT_EQ(callIn(session, u"MoxSorvane_GetFieldIDs(\"\"; \"Name\")").value.type, moxhost::ValueType::Number);
    EXPECT_EQ(callIn(session, u"MoxSorvane_GetFieldTypes(\"\"; \"Name\")").value.type, moxhost::ValueType::Text);
}

// ---- Table occurrences

TEST_F(SchemaFunctions, TableOccurrenceIDsAndBaseTablesOfAnyOpenFile)
{
    std::u16string error;
    // A file of one letter: "S.Invoices" names it, not the current file.
    ASSERT_NE(
        host().addFileFromText("table \"Ledger\"\n  field \"Amount\" number\noccurrence \"Invoices\" of \"Ledger\"\n",
                               u"S", u"/data/S.fmp12", error),
        0u)
        << moxhost::hostUtf8(error);
    // The extra file is added before the plug-in starts, so it is among the open files from the
    // first call on.
    init();
    // IDs are counted separately in each file: the first occurrences of Sample, Archive and S all
    // have 1065089, so an ID means something only together with its file. Invoices exists in both
    // Sample and S, and the base table tells which one was read: Invoices without a file part,
    // Ledger for "S.Invoices".
    const std::vector<Case> cases = {
        {u"MoxSorvane_GetTOIDs",
         u"Contacts=1065089\rInvoices=1065090\rInvoice Contacts=1065091\rContact Invoices=1065092"},
        {u"MoxSorvane_GetTOIDs(\"\"; 1)",
         u"Contacts=1065089\rInvoices=1065090\rInvoice Contacts=1065091\rContact Invoices=1065092"},
        {u"MoxSorvane_GetTOIDs(\"Archive.\")", u"Archived Invoices=1065089"},
        {u"MoxSorvane_GetTOIDs(\"contact invoices\")", u"1065092"},
        {u"MoxSorvane_GetTOIDs(\"Sample.Invoices\")", u"1065090"},
        {u"MoxSorvane_GetTOIDs(\"S.\")", u"Ledger=1065089\rInvoices=1065090"},
        {u"MoxSorvane_GetTOIDs(\"S.Ledger\")", u"1065089"},
        {u"MoxSorvane_GetTOIDs(\"S.Contacts\")", u"ERROR: GetTOIDs: A Table named \"Contacts\" does not exist."},
        {u"MoxSorvane_GetBaseTableNames",
         u"Contacts=Contacts\rInvoices=Invoices\rInvoice Contacts=Contacts\rContact Invoices=Invoices"},
        {u"MoxSorvane_GetBaseTableNames(\"Invoice Contacts\")", u"Contacts"},
        {u"MoxSorvane_GetBaseTableNames(\"Archive.\")", u"Archived Invoices=Archived Invoices"},
        {u"MoxSorvane_GetBaseTableNames(\"S.Invoices\")", u"Ledger"},
        {u"MoxSorvane_GetBaseTableNames(\"Invoices\")", u"Invoices"},
    };
    expectAnswers(cases);
    // A single ID is a number; the list form with names above is text.
    EXPECT_EQ(callIn(session, u"MoxSorvane_GetTOIDs(\"Invoices\")").value.type, moxhost::ValueType::Number);
}

// ---- Layouts

TEST_F(SchemaFunctions, LayoutsTheirIDsAndTheFieldsOnThemRelatedOnesIncluded)
{
    init();
    // Layout names are trimmed and matched without regard to case, but as a whole: "Invoice" does
    // not match Invoice List. Related fields carry their table occurrence, as in "Contact
    // Invoices::Total", and keep their place in the layout's list, while fields of the layout's
    // own table occurrence have no prefix.
    const std::vector<Case> cases = {
        {u"MoxSorvane_GetLayoutNames", u"Contacts\rContact Details\rInvoices\rInvoice List"},
        {u"MoxSorvane_GetLayoutIDs", u"Contacts=1\rContact Details=2\rInvoices=3\rInvoice List=4"},
        {u"MoxSorvane_GetLayoutIDs(\"\"; 1)", u"Contacts=1\rContact Details=2\rInvoices=3\rInvoice List=4"},
        {u"MoxSorvane_GetLayoutIDs(\" invoice list \")", u"4"},
        {u"MoxSorvane_GetLayoutFieldNames", u"ContactID\rName\rCity\rEmail\rBirthday\rPhoto"},
        {u"MoxSorvane_GetLayoutFieldNames(\"Contact Details\")",
         u"Name\rCity\rTags\rPhoto\rContact Invoices::Total\rContact Invoices::Issued"},
        {u"MoxSorvane_GetLayoutFieldNames(\"invoice list\"; 0)", u"InvoiceID\rIssued\rTotal\rInvoice Contacts::Name"},
        {u"MoxSorvane_LayoutExists(\"contact details\")", u"1"},
        {u"MoxSorvane_LayoutExists(\"Invoice\")", u"0"},
        // The layout's own table occurrence has none of the related fields.
        {u"MoxSorvane_FieldExists(\"Contacts\"; \"Contact Invoices::Total\")", u"0"},
    };
    expectAnswers(cases);
    EXPECT_EQ(callIn(session, u"MoxSorvane_GetLayoutIDs(\"Invoices\")").value.type, moxhost::ValueType::Number);

    // The current layout's fields follow the layout.
    ASSERT_TRUE(host().setLayout(session, u"Invoice List"));
    EXPECT_EQ(eval(u"MoxSorvane_GetLayoutFieldNames"), u"InvoiceID\rIssued\rTotal\rInvoice Contacts::Name");
    // Invoice List stands on the table occurrence Invoices, so the default of GetFieldNames
    // changes along with the layout. It lists the six fields of the table, not the four that are
    // placed on the layout.
    EXPECT_EQ(eval(u"MoxSorvane_GetFieldNames"), u"InvoiceID\rContactID\rIssued\rTotal\rPaid\rNotes");
}

}  // namespace
