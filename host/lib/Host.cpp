// The test host: open files, sessions, the registered functions, the loaded
// plug-in and its messages, and the calculation-environment calls of the
// plug-in interface (evaluation, SQL, registration, session and file IDs),
// which run the hosted files and the evaluator on the caller's session.
#include "Host.h"

#include "FailureInjection.h"
#include "HostObjects.h"
#include "PluginModule.h"
#include "ReadMostlyMutex.h"
#include "calc/CalcText.h"
#include "model/HostText.h"
#include "model/SolutionLoader.h"

#include "fmx/FMXExtern.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <shared_mutex>

namespace moxhost {

namespace {

// Sessions and environments name a file by its id, while calls that work on the file hold the
// shared pointer. A call that has copied the pointer can therefore finish on the old file after
// the list has dropped or replaced it.
struct OpenFile {
    uint64_t id = 0;
    std::shared_ptr<HostFile> file;
};

// Handed around as a copy taken under the host's lock, so a running call keeps the layout and
// record it began with, whatever another thread sets meanwhile. A recordId of 0 means that there
// is no current record.
struct Session {
    uint64_t id = 0;
    uint64_t fileId = 0;
    std::u16string layout;
    int64_t recordId = 0;
};

// The callback is a plain address inside the plug-in, so an entry must not outlive the plug-in's
// use. unloadPlugin empties the list for that reason.
struct Registration {
    RegisteredFunction info;
    fmx::ExtPluginType callback = nullptr;
};

// The environments the calling thread is currently serving, innermost on
// top: what the current-environment call-back answers. A chain of scopes on
// the thread's own stack, so the thread-local is a plain pointer with nothing
// to destroy when the thread ends.
struct CurrentEnvScope;
thread_local CurrentEnvScope* tCurrentEnv = nullptr;

// Keeps its own copy of the environment, so it may be built from a temporary. Scopes must end in
// reverse order of their start, because each destructor puts back the pointer it found. With
// session 1 outside and session 2 inside, the end of the inner scope makes session 1 current
// again. Copying is barred since tCurrentEnv holds the address of the object itself.
struct CurrentEnvScope {
    explicit CurrentEnvScope(const ExprEnvObj& e) : env(e), outer(tCurrentEnv) { tCurrentEnv = this; }
    ~CurrentEnvScope() { tCurrentEnv = outer; }
    CurrentEnvScope(const CurrentEnvScope&) = delete;
    CurrentEnvScope& operator=(const CurrentEnvScope&) = delete;
    ExprEnvObj env;
    CurrentEnvScope* outer;
};

// How many plug-in functions the calling thread is running inside calculations.
thread_local int tPluginFunctionDepth = 0;

// A count and not a flag, because a plug-in function may evaluate a calculation that calls another
// one. The depth then goes 1, 2, 1, and the outer function still counts as running. The destructor
// also brings it down when the callback throws.
struct PluginFunctionScope {
    PluginFunctionScope() { ++tPluginFunctionDepth; }
    ~PluginFunctionScope() { --tPluginFunctionDepth; }
    PluginFunctionScope(const PluginFunctionScope&) = delete;
    PluginFunctionScope& operator=(const PluginFunctionScope&) = delete;
};

std::u16string u16(const std::string& s)
{
    return model::utf8ToUtf16(s);
}
std::string utf8Of(const std::filesystem::path& p)
{
    // u8string gives UTF-8 on every platform, where string() would use the native narrow encoding
    // on Windows. In C++20 its characters are char8_t, hence the copy into a plain string.
    auto s = p.u8string();
    return std::string(s.begin(), s.end());
}
std::filesystem::path pathOf(const std::string& utf8)
{
    // Built from a u8string so that the bytes are read as UTF-8. A plain std::string would be read
    // in the system code page on Windows.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The host's path text of a file, as Get(FilePath) gives it.
std::u16string hostPathOf(std::u16string native)
{
    // A file without a path stays without one. Otherwise the last line would turn the empty text
    // into "file:/", which looks like a real path.
    if (native.empty())
        return {};
    std::replace(native.begin(), native.end(), u'\\', u'/');
    // A path that begins with a slash already supplies the one after the colon: /data/a becomes
    // file:/data/a. A drive path such as C:/data/a needs one added and becomes file:/C:/data/a.
    if (native.front() == u'/')
        return u"file:" + native;
    return u"file:/" + native;
}

ValueType valueTypeOf(FieldType t)
{
    // There is no default case, so a compiler can warn when FieldType gains a member that is not
    // mapped here. The return after the switch serves only values outside the listed ones.
    switch (t) {
    case FieldType::Text: return ValueType::Text;
    case FieldType::Number: return ValueType::Number;
    case FieldType::Date: return ValueType::Date;
    case FieldType::Time: return ValueType::Time;
    case FieldType::Timestamp: return ValueType::Timestamp;
    case FieldType::Container: return ValueType::Container;
    }
    return ValueType::Text;
}

CalcFieldClass calcClassOf(FieldClass c)
{
    switch (c) {
    case FieldClass::Normal: return CalcFieldClass::Normal;
    case FieldClass::Calculated: return CalcFieldClass::Calculated;
    case FieldClass::Summary: return CalcFieldClass::Summary;
    }
    return CalcFieldClass::Normal;
}

// Where a session on a file starts: the file's first layout and that layout's first record.
Session startOf(const HostFile& file)
{
    // The id and fileId stay 0 here and are filled in by the caller. A file without layouts gives
    // an empty layout name and record 0, and a first layout without records gives its name and
    // record 0. Callers run this without the host's lock, as it has the file read its record IDs.
    Session s;
    auto layouts = file.layouts();
    if (!layouts.empty()) {
        s.layout = layouts.front().name;
        auto ids = file.recordIDs(layouts.front().tableOccurrence);
        if (!ids.empty())
            s.recordId = ids.front();
    }
    return s;
}

constexpr int16_t kNoCurrentEnvironment = 3;  // "command is unavailable"

}  // namespace

// Locks nest in one direction: messageMutex before mutex, and recordPartsMutex before the mutex of
// a part. Taking them the other way round could deadlock with send, unloadPlugin or recordInOrder.
// The mutex must also be free whenever plug-in code runs, because registering a function takes it
// exclusively.
struct Host::Impl {
    // Calls of different sessions only read the host's state, so they take
    // the lock shared and run side by side; changes take it alone.
    mutable ReadMostlyMutex mutex;
    HostSwitches switches;
    // Maps a function ID to the error that registerFunction answers for it. The plug-in's own ID
    // plays no part in the lookup.
    std::map<int16_t, int16_t> refusals;
    int16_t startScriptAnswer = 0;
    std::vector<OpenFile> files;
    // Ordered by ID, and IDs only grow, so the first entry is the oldest session that has not
    // ended. sessionOf relies on this for its default.
    std::map<uint64_t, Session> sessions;
    // File and session IDs start at 1, which leaves 0 free to mean "none" in environments and
    // return values. They are not reset when files close, so an old ID does not come to mean a
    // newer file or session.
    uint64_t nextFileId = 1;
    uint64_t nextSessionId = 1;
    std::vector<Registration> functions;
    // Every call of every session adds to the record. Each thread adds to a
    // part of its own, so that threads adding at once never wait for each
    // other (nor for the calls reading the host's state); one running number
    // puts the parts back in the order their entries were made.
    struct RecordPart {
        // Taken by the owning thread for each entry and by others only while they read or clear
        // the record, so it is rarely contended.
        std::mutex mutex;
        std::deque<std::pair<uint64_t, RecordEntry>> entries;
    };
    // Identifies this host to the thread-local values in addRecord. The added 1 keeps it from
    // being 0, which is what a thread starts with. A number is used and not the address, since a
    // later host could be created at the address of one that is gone.
    const uint64_t recordOwner = nextRecordOwner.fetch_add(1) + 1;
    mutable std::mutex recordPartsMutex;
    // Holds the parts by pointer because threads keep the bare address of theirs. Growth of the
    // vector moves the pointers but not the parts, and no part is removed while the host lives.
    std::vector<std::unique_ptr<RecordPart>> recordParts;
    std::atomic<uint64_t> recordNumber{0};
    static inline std::atomic<uint64_t> nextRecordOwner{0};

    // The plug-in and its call structure, which lives as long as the host
    // since the plug-in keeps its address. Messages go one at a time.
    std::recursive_mutex messageMutex;
    std::unique_ptr<PluginModule> module;
    fmx::FMExternCallProcPtr entry = nullptr;
    fmx::FMX_ExternCallStruct call{};
    std::u16string versionBuffer;
    bool initialised = false;

    void addRecord(RecordEntry e)
    {
        // The calling thread's part, made when it first adds to this host's
        // record and kept by the host. The thread keeps only plain values: a
        // thread-local object with a destructor in a library keeps the
        // Windows form's process from ending.
        thread_local uint64_t partOwner = 0;
        // Valid only while partOwner equals this host's recordOwner. After the thread has added to
        // another host's record it points into that one, and the check below replaces it.
        thread_local RecordPart* part = nullptr;
        if (partOwner != recordOwner) {
            auto made = std::make_unique<RecordPart>();
            part = made.get();
            std::lock_guard<std::mutex> lock(recordPartsMutex);
            recordParts.push_back(std::move(made));
            // Set last, once the part is in the list, so that the thread does not take the part
            // for its own before the host holds it.
            partOwner = recordOwner;
        }
        // Relaxed order is enough: the counter only has to hand out distinct, rising numbers, and
        // the entry itself is published by the part's mutex.
        const uint64_t number = recordNumber.fetch_add(1, std::memory_order_relaxed);
        std::lock_guard<std::mutex> lock(part->mutex);
        part->entries.emplace_back(number, std::move(e));
    }

    // Each part is read under its own lock in turn, never all at once: an
    // entry added meanwhile may or may not be in the answer.
    std::vector<RecordEntry> recordInOrder() const
    {
        // Collected as copies together with their numbers, so sorting and unpacking can go on
        // without a lock while threads add more.
        std::vector<std::pair<uint64_t, RecordEntry>> numbered;
        {
            std::lock_guard<std::mutex> lock(recordPartsMutex);
            for (const auto& p : recordParts) {
                std::lock_guard<std::mutex> partLock(p->mutex);
                numbered.insert(numbered.end(), p->entries.begin(), p->entries.end());
            }
        }
        // Within a part the entries are already in order, but parts are appended one after
        // another. If one thread made entries 0 and 3 and another 1 and 2, the list reads 0, 3, 1,
        // 2 before the sort. Numbers are unique, so there are no ties to settle.
        std::sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<RecordEntry> out;
        out.reserve(numbered.size());
        for (auto& n : numbered)
            out.push_back(std::move(n.second));
        return out;
    }

    void clearRecord()
    {
        // Empties the parts but keeps them, because their threads still hold pointers to them. The
        // running number goes on as well, so entries made around the clearing still sort
        // correctly.
        std::lock_guard<std::mutex> lock(recordPartsMutex);
        for (const auto& p : recordParts) {
            std::lock_guard<std::mutex> partLock(p->mutex);
            p->entries.clear();
        }
    }

    // Takes no lock: the caller must hold the mutex, shared or alone. The returned pointer is a
    // share of the file and may be used after the lock is released. An unknown ID gives null.
    std::shared_ptr<HostFile> fileById(uint64_t id) const
    {
        for (const auto& f : files)
            if (f.id == id)
                return f.file;
        return nullptr;
    }
    // The caller must hold the mutex, and the result points into the files vector. Copy the id and
    // the file out before releasing the lock, because adding or closing files can move or destroy
    // the entry.
    const OpenFile* fileByName(std::u16string_view name) const
    {
        for (const auto& f : files)
            if (calcFileNameMatches(name, f.file->name()))
                return &f;
        return nullptr;
    }

    // The session an environment stands for; an environment the host never
    // filled stands for the first session.
    std::optional<Session> sessionOf(const ExprEnvObj& env) const
    {
        std::shared_lock<ReadMostlyMutex> lock(mutex);
        // An ID that is given but unknown, say of a session that has ended, gives no session. It
        // does not fall back to the first one, so work meant for an ended session does not run on
        // another.
        if (env.sessionId != 0) {
            auto it = sessions.find(env.sessionId);
            if (it == sessions.end())
                return std::nullopt;
            Session s = it->second;
            // The environment's own file wins over the session's current file. Only the file ID is
            // exchanged in the copy; layout and record stay as the session has them.
            if (env.fileId != 0)
                s.fileId = env.fileId;
            return s;
        }
        // No session ID was given, so the one with the lowest ID stands in. Its own file is used
        // as it is.
        if (sessions.empty())
            return std::nullopt;
        return sessions.begin()->second;
    }

    ExprEnvObj envOf(const Session& s) const { return ExprEnvObj{s.id, s.fileId}; }

    // Runs one message through the plug-in's entry point.
    fmx::fmxptrtype send(uint8_t code, uint8_t parm1, fmx::ptrtype parm2, fmx::ptrtype parm3, fmx::fmxptrtype result)
    {
        // Recursive because sendInit, sendShutdown and unloadPlugin already hold it when they come
        // here. It is held until the plug-in returns, since all messages share the one call
        // structure.
        std::lock_guard<std::recursive_mutex> lock(messageMutex);
        if (entry == nullptr)
            return 0;
        {
            // Switches may change on another thread while a message goes out.
            std::shared_lock<ReadMostlyMutex> switchesLock(mutex);
            // The shared lock ends with this block, before the plug-in is entered. A plug-in that
            // registers its functions while it handles the message needs the same mutex alone and
            // would otherwise wait forever on its own thread.
            call.extnVersion = switches.interfaceVersion;
        }
        call.whichCall = code;
        call.parm1 = parm1;
        call.parm2 = parm2;
        call.parm3 = parm3;
        // Serves both ways: it carries a value in, such as the buffer address in sendGetString,
        // and the plug-in may overwrite it with its answer. If the plug-in leaves it alone, the
        // caller gets back what it passed in.
        call.result = result;
        try {
            entry(&call);
        } catch (...) {
            // An exception must never leave a plug-in; the host survives it.
            return code == fmx::kFMXT_Init ? -2 : call.result;
        }
        return call.result;
    }
};

// ------------------------------------------------------------ calc context

namespace {

// The evaluator's view of one session: its file, layout and record, the other
// open files, and the functions the plug-in registered.
class SessionCalcContext : public CalcContext {
public:
    // The file is looked up once and held for the life of the context. An evaluation thus sees one
    // and the same file from start to end, even if the host closes or replaces it meanwhile.
    // Without a session current_ stays null, and the calls below answer with empty text, 0 or no
    // value.
    SessionCalcContext(Host::Impl& host, std::optional<Session> session) : host_(host), session_(std::move(session))
    {
        if (session_) {
            std::shared_lock<ReadMostlyMutex> lock(host_.mutex);
            current_ = host_.fileById(session_->fileId);
        }
    }

    std::u16string filePath() override { return current_ ? hostPathOf(current_->path()) : std::u16string(); }
    std::u16string fileName() override { return current_ ? current_->name() : std::u16string(); }
    std::u16string layoutName() override { return session_ ? session_->layout : std::u16string(); }
    std::u16string layoutTableName() override
    {
        if (!current_ || !session_)
            return {};
        // Looked up by name each time, since the session stores just the layout's name. A layout
        // the file does not have gives an empty table name.
        auto l = current_->findLayout(session_->layout);
        return l ? l->tableOccurrence : std::u16string();
    }
    int64_t recordID() override { return session_ ? session_->recordId : 0; }

    // No value means that the file is not open, while an empty list means an open file without
    // table occurrences. layouts and fields keep the same distinction, and an empty file name
    // stands for the current file in all three.
    std::optional<std::vector<CalcTableOccurrence>> tableOccurrences(std::u16string_view fileName) override
    {
        auto f = fileNamed(fileName);
        if (!f)
            return std::nullopt;
        std::vector<CalcTableOccurrence> out;
        for (const auto& t : f->tableOccurrences())
            out.push_back(CalcTableOccurrence{t.name, t.id});
        return out;
    }
    std::optional<std::vector<CalcLayout>> layouts(std::u16string_view fileName) override
    {
        auto f = fileNamed(fileName);
        if (!f)
            return std::nullopt;
        std::vector<CalcLayout> out;
        for (const auto& l : f->layouts())
            out.push_back(CalcLayout{l.name, l.id, l.tableOccurrence, l.fields});
        return out;
    }
    std::optional<std::vector<CalcField>> fields(std::u16string_view fileName,
                                                 std::u16string_view tableOccurrence) override
    {
        auto f = fileNamed(fileName);
        if (!f)
            return std::nullopt;
        // An unknown table occurrence also gives no value, so the caller can tell it from one that
        // has no fields.
        auto fs = f->fieldsOfTableOccurrence(tableOccurrence);
        if (!fs)
            return std::nullopt;
        std::vector<CalcField> out;
        for (const auto& x : *fs)
            out.push_back(CalcField{x.name, x.id, valueTypeOf(x.type), calcClassOf(x.fieldClass), x.global});
        return out;
    }

    std::optional<HostValue> convert(const HostValue& value, ValueType type) override
    {
        // Works on a copy, so the caller's value stays as it was when the conversion fails
        // halfway. The probe carries nothing but the wanted type, which nativeTypeOf turns into
        // the form that convertValue asks for.
        HostValue v = value;
        HostValue probe;
        probe.type = type;
        if (!convertValue(v, nativeTypeOf(probe)))
            return std::nullopt;
        return v;
    }

    // Only the current record's own table occurrence: this host keeps no
    // relationships to follow to related records.
    std::optional<HostValue> fieldValue(std::u16string_view tableOccurrence, std::u16string_view field) override
    {
        if (!current_ || !session_ || session_->recordId <= 0)
            return std::nullopt;
        if (!hostNamesEqual(tableOccurrence, layoutTableName()))
            return std::nullopt;
        // Checked before any SQL is built, so a name that is not a field of this occurrence ends
        // here and does not reach the engine.
        if (!current_->findField(tableOccurrence, field))
            return std::nullopt;
        // Puts a name in double quotes and doubles the quotes inside it, so that a"b becomes
        // "a""b". Without this a name with spaces or quotes would break the statement.
        auto quoted = [](std::u16string_view name) {
            std::u16string out = u"\"";
            for (char16_t c : name) {
                out += c;
                if (c == u'"')
                    out += c;
            }
            return out + u"\"";
        };
        // The value is read through the file's SQL engine, with the session's record ID as the
        // rowid. The query can match one row at most and asks for one column.
        const std::u16string sql = u"SELECT " + quoted(field) + u" FROM " + quoted(tableOccurrence) +
                                   u" WHERE rowid = " + model::decimalText(session_->recordId);
        HostRows rows;
        std::u16string errorText;
        // A record that has been deleted yields no row and so no value, which differs from a field
        // that exists and is empty.
        if (current_->executeSQL(sql, {}, rows, errorText) != 0 || rows.empty() || rows.front().empty())
            return std::nullopt;
        return rows.front().front();
    }

    std::optional<CalcFunctionInfo> findFunction(std::u16string_view name) override
    {
        // Hands out a copy of name and argument limits, not a pointer into the list. callFunction
        // looks the name up again, because the list may change between the two calls.
        std::shared_lock<ReadMostlyMutex> lock(host_.mutex);
        for (const auto& r : host_.functions)
            if (calcNamesEqual(r.info.name, name))
                return CalcFunctionInfo{r.info.name, r.info.minArgs, r.info.maxArgs};
        return std::nullopt;
    }

    int32_t callFunction(const CalcFunctionInfo& function, const std::vector<HostValue>& args, HostValue& result,
                         std::string& errorText) override
    {
        fmx::ExtPluginType callback = nullptr;
        int16_t functionId = 0;
        {
            // Callback and ID are copied under the lock and the lock is released before the call.
            // The plug-in function may itself register functions, which needs the mutex alone, or
            // come back with SQL or a calculation.
            std::shared_lock<ReadMostlyMutex> lock(host_.mutex);
            for (const auto& r : host_.functions)
                if (calcNamesEqual(r.info.name, function.name)) {
                    callback = r.callback;
                    functionId = r.info.functionId;
                    break;
                }
        }
        // The function was known when the calculation found it but has been unregistered since.
        // The evaluator gets an error number in place of a call through a null pointer.
        if (callback == nullptr) {
            errorText = "the function is no longer registered";
            return calcerror::FunctionNotFound;
        }
        // Arguments are copied into objects that live in this frame. The references the plug-in
        // function receives are therefore valid only until it returns.
        DataVectObj params;
        for (const auto& a : args) {
            auto d = std::make_unique<DataObj>();
            d->value = a;
            params.items.push_back(std::move(d));
        }
        DataObj out;
        ExprEnvObj env = session_ ? host_.envOf(*session_) : ExprEnvObj{};
        // The session reaches the plug-in by two ways that must agree: as the environment argument
        // and through the current-environment call-back. Both this scope and the one below unwind
        // if the callback throws.
        CurrentEnvScope scope(env);
        PluginFunctionScope inFunction;
        fmx::errcode answer = 0;
        try {
            answer = callback(functionId, *handleOf<fmx::ExprEnv>(&env), *handleOf<fmx::DataVect>(&params),
                              *handleOf<fmx::Data>(&out));
        } catch (...) {
            errorText = "the plug-in function let an exception escape";
            return calcerror::Generic;
        }
        if (answer != 0) {
            errorText = "the plug-in function answered error " + std::to_string(answer);
            return answer;
        }
        // Reached only on answer 0. After an error whatever the plug-in wrote into the result
        // object is dropped, and the evaluator sees the number and text.
        result = out.value;
        return 0;
    }

    const std::shared_ptr<HostFile>& current() const { return current_; }

    std::shared_ptr<HostFile> fileNamed(std::u16string_view name)
    {
        // An empty name means the session's current file, which may be null. The check comes first
        // because current_ is fixed for the context and needs no lock.
        if (name.empty())
            return current_;
        std::shared_lock<ReadMostlyMutex> lock(host_.mutex);
        const OpenFile* f = host_.fileByName(name);
        return f ? f->file : nullptr;
    }

private:
    Host::Impl& host_;
    std::optional<Session> session_;
    std::shared_ptr<HostFile> current_;
};

CalcResult evaluateOn(Host::Impl& host, const std::optional<Session>& session, std::u16string_view calculation)
{
    // A fresh context for each evaluation, so a change of layout, record or file shows from the
    // next evaluation on, not in the middle of one.
    SessionCalcContext context(host, session);
    CalcEvaluator evaluator(context);
    return evaluator.evaluate(calculation);
}

// Runs SQL on a file of the session, each result row handed to eachRow; error
// text and number as the engine gave them.
int32_t sqlOn(Host::Impl& host, const std::optional<Session>& session, std::u16string_view sql,
              std::u16string_view fileName, const std::vector<HostValue>& params, const HostFile::RowSink& eachRow,
              std::u16string& errorText)
{
    // Used here just to turn the file name into a file, by the same rules the evaluator follows.
    // The shared pointer then keeps the file alive during the statement without the host's lock.
    SessionCalcContext context(host, session);
    std::shared_ptr<HostFile> file = context.fileNamed(fileName);
    if (!file) {
        errorText = fileName.empty() ? u"No file is open in this session."
                                     : u"File \"" + std::u16string(fileName) + u"\" is not open.";
        return hosterror::FileMissing;
    }
    // The switch is copied out so that the lock is not held while SQL runs. A long statement would
    // otherwise block changes to the host, and so would a row sink that waits.
    bool refuseSchemaChange = false;
    {
        std::shared_lock<ReadMostlyMutex> lock(host.mutex);
        refuseSchemaChange = host.switches.refuseSchemaChangeInCalculation;
    }
    // Three things must hold: the switch is on, this thread is inside a plug-in function called
    // from a calculation, and the statement changes the schema. The same statement sent from
    // another thread, or outside such a function, goes through to the engine.
    if (refuseSchemaChange && tPluginFunctionDepth > 0 && HostFile::changesSchema(sql)) {
        errorText = u"The schema cannot be changed while a calculation is being evaluated.";
        return hosterror::CommandUnavailable;
    }
    return file->executeSQL(sql, params, eachRow, errorText);
}

// The same, with the rows kept (none on an error).
int32_t sqlOn(Host::Impl& host, const std::optional<Session>& session, std::u16string_view sql,
              std::u16string_view fileName, const std::vector<HostValue>& params, HostRows& rows,
              std::u16string& errorText)
{
    // Rows from an earlier use of the caller's vector go first. If the engine fails after handing
    // over two rows, those two are removed below, so an error comes with an empty result.
    rows.clear();
    const int32_t err = sqlOn(
        host, session, sql, fileName, params, [&rows](HostRow& row) { rows.push_back(std::move(row)); }, errorText);
    if (err != 0)
        rows.clear();
    return err;
}

}  // namespace

// ------------------------------------------------------------ call-backs

namespace {

// Answers with a copy of the innermost scope's environment on this thread. A thread that serves
// none, such as one the plug-in started itself, gets the error and its object is left untouched.
// Exceptions stop here, since the caller is plug-in code that expects an error number.
fmx::errcode currentEnvCallback(fmx::ExprEnv* env)
{
    try {
        if (env == nullptr || tCurrentEnv == nullptr)
            return kNoCurrentEnvironment;
        objectOf<ExprEnvObj>(env) = tCurrentEnv->env;
        return 0;
    } catch (...) {
        return kNoCurrentEnvironment;
    }
}

fmx::errcode startScriptCallback(const fmx::Text* fileName, const fmx::Text* scriptName, fmx::uchar control,
                                 const fmx::Data* parameter)
{
    // Runs no script: it records the request and answers the number set by setStartScriptAnswer. A
    // test can then compare the record with what it expected the plug-in to start.
    try {
        auto& impl = Host::instance().impl();
        RecordEntry e;
        e.kind = RecordEntry::Kind::StartScript;
        // The request names no session, so it is taken from the scope this thread is serving.
        // Outside any scope the entry carries 0.
        e.sessionId = tCurrentEnv == nullptr ? 0 : tCurrentEnv->env.sessionId;
        e.text = scriptName ? objectOf<TextObj>(scriptName).s : std::u16string();
        e.fileName = fileName ? objectOf<TextObj>(fileName).s : std::u16string();
        // A parameter follows the script name in parentheses: script Print with parameter 7 is
        // recorded as "Print (7)". An absent parameter adds nothing, while an empty one still adds
        // the parentheses.
        if (parameter != nullptr)
            e.text += u" (" + valueAsText(objectOf<DataObj>(parameter).value) + u")";
        (void)control;
        {
            std::lock_guard<ReadMostlyMutex> lock(impl.mutex);
            e.error = impl.startScriptAnswer;
        }
        // Read before the entry is moved into the record, after which e must not be used for the
        // answer.
        int16_t answer = static_cast<int16_t>(e.error);
        impl.addRecord(std::move(e));
        return answer;
    } catch (...) {
        return 1;
    }
}

}  // namespace

// ------------------------------------------------------------ Host

Host& Host::instance()
{
    // Never destroyed: plug-in threads may still call in while the process ends.
    static Host* host = new Host;
    return *host;
}

// The call-backs are set once, and send changes only the message fields of the structure. A
// plug-in finds the same call-backs in every message.
Host::Host() : impl_(std::make_unique<Impl>())
{
    impl_->call.cCurrentEnv = &currentEnvCallback;
    impl_->call.cStartScript = &startScriptCallback;
}

// Defined here because destroying the unique_ptr needs the complete Impl, which the header does
// not have.
Host::~Host() = default;

// Gives a copy taken under the lock, so the caller sees one consistent set even if setSwitches
// runs at the same time.
HostSwitches Host::switches() const
{
    std::lock_guard<ReadMostlyMutex> lock(impl_->mutex);
    return impl_->switches;
}
void Host::setSwitches(const HostSwitches& s)
{
    std::lock_guard<ReadMostlyMutex> lock(impl_->mutex);
    impl_->switches = s;
}
// An error of 0 lifts the refusal. The table is consulted at the next registration; functions
// already registered stay.
void Host::refuseRegistration(int16_t functionId, int16_t error)
{
    std::lock_guard<ReadMostlyMutex> lock(impl_->mutex);
    if (error == 0)
        impl_->refusals.erase(functionId);
    else
        impl_->refusals[functionId] = error;
}
void Host::setStartScriptAnswer(int16_t error)
{
    std::lock_guard<ReadMostlyMutex> lock(impl_->mutex);
    impl_->startScriptAnswer = error;
}

uint64_t Host::addFile(std::unique_ptr<HostFile> file)
{
    if (!file)
        return 0;
    std::lock_guard<ReadMostlyMutex> lock(impl_->mutex);
    std::shared_ptr<HostFile> shared(std::move(file));
    // A file with the same name takes the old one's place and ID, so sessions on it move over to
    // the new content. They keep their layout name and record ID, which were chosen from the
    // earlier file. Calls already running finish on the old one.
    for (auto& f : impl_->files)
        if (hostNamesEqual(f.file->name(), shared->name())) {
            f.file = shared;
            return f.id;
        }
    uint64_t id = impl_->nextFileId++;
    impl_->files.push_back(OpenFile{id, shared});
    return id;
}

bool Host::openSolution(const std::string& utf8Path, std::u16string& errorText)
{
    auto files = loadSolution(utf8Path, errorText);
    // An empty list is the sign of failure. The loader's own message is kept, and the general one
    // fills in only when there is none.
    if (files.empty()) {
        if (errorText.empty())
            errorText = u"No solution file found in " + u16(utf8Path) + u".";
        return false;
    }
    // Files are added in the loader's order. On a host without files the first one becomes the
    // default for createSession with an empty name.
    for (auto& f : files)
        addFile(std::move(f));
    return true;
}

uint64_t Host::addFileFromText(std::string_view utf8Text, std::u16string name, std::u16string path,
                               std::u16string& errorText)
{
    auto file = HostFile::fromSolutionText(utf8Text, std::move(name), std::move(path), errorText);
    // Returns 0 when the text cannot be turned into a file, with the reason in errorText.
    // Otherwise the ID follows addFile's rule, so a file of the same name is replaced.
    return file ? addFile(std::move(file)) : 0;
}

std::vector<std::u16string> Host::fileNames() const
{
    std::lock_guard<ReadMostlyMutex> lock(impl_->mutex);
    std::vector<std::u16string> out;
    for (const auto& f : impl_->files)
        out.push_back(f.file->name());
    return out;
}

void Host::closeAllFiles()
{
    std::lock_guard<ReadMostlyMutex> lock(impl_->mutex);
    // The sessions go together with the files, because their file IDs would no longer lead
    // anywhere. Calls that hold a share of a file keep it until they finish.
    impl_->files.clear();
    impl_->sessions.clear();
}

uint64_t Host::createSession(std::u16string_view fileName)
{
    std::shared_ptr<HostFile> file;
    uint64_t fileId = 0;
    {
        // The lock is held twice for short moments, with startOf between them. Reading layouts and
        // record IDs can take a while and must not hold up every other call on the host.
        std::lock_guard<ReadMostlyMutex> lock(impl_->mutex);
        if (impl_->files.empty())
            return 0;
        const OpenFile* f = fileName.empty() ? &impl_->files.front() : impl_->fileByName(fileName);
        if (f == nullptr)
            return 0;
        file = f->file;
        fileId = f->id;
    }
    Session s = startOf(*file);
    s.fileId = fileId;
    std::lock_guard<ReadMostlyMutex> lock(impl_->mutex);
    // The ID is drawn only now, so a failed attempt uses up none. Session IDs follow the order in
    // which sessions are entered here.
    s.id = impl_->nextSessionId++;
    impl_->sessions[s.id] = s;
    return s.id;
}

void Host::endSession(uint64_t sessionId)
{
    std::lock_guard<ReadMostlyMutex> lock(impl_->mutex);
    impl_->sessions.erase(sessionId);
}

bool Host::setLayout(uint64_t sessionId, std::u16string_view layoutName)
{
    std::shared_ptr<HostFile> file;
    {
        std::lock_guard<ReadMostlyMutex> lock(impl_->mutex);
        auto it = impl_->sessions.find(sessionId);
        if (it == impl_->sessions.end())
            return false;
        file = impl_->fileById(it->second.fileId);
    }
    if (!file)
        return false;
    // Done without the host's lock, as the file has to be read for its layouts and records. An
    // unknown layout leaves the session as it was.
    auto layout = file->findLayout(layoutName);
    if (!layout)
        return false;
    auto ids = file->recordIDs(layout->tableOccurrence);
    std::lock_guard<ReadMostlyMutex> lock(impl_->mutex);
    // Looked up afresh, since the session may have ended while the lock was free. The iterator
    // from the first block must not be reused, as it may point to an erased entry.
    auto it = impl_->sessions.find(sessionId);
    if (it == impl_->sessions.end())
        return false;
    // Stores the layout's own name and not the caller's spelling. Layout and record change under
    // one lock, so no call sees the new layout with the old record.
    it->second.layout = layout->name;
    it->second.recordId = ids.empty() ? 0 : ids.front();
    return true;
}

bool Host::setRecord(uint64_t sessionId, int64_t recordId)
{
    std::lock_guard<ReadMostlyMutex> lock(impl_->mutex);
    auto it = impl_->sessions.find(sessionId);
    if (it == impl_->sessions.end())
        return false;
    // Takes the ID without asking whether such a record exists; recordExists answers that. False
    // here means just that the session is unknown.
    it->second.recordId = recordId;
    return true;
}

bool Host::recordExists(uint64_t sessionId, int64_t recordId) const
{
    std::shared_ptr<HostFile> file;
    std::u16string layoutName;
    {
        std::lock_guard<ReadMostlyMutex> lock(impl_->mutex);
        auto it = impl_->sessions.find(sessionId);
        if (it == impl_->sessions.end())
            return false;
        file = impl_->fileById(it->second.fileId);
        layoutName = it->second.layout;
    }
    if (!file)
        return false;
    // The record is looked for in the table occurrence of the session's current layout, so the
    // same ID can exist on one layout and be missing on another.
    auto layout = file->findLayout(layoutName);
    return layout && file->recordExists(layout->tableOccurrence, recordId);
}

bool Host::setCurrentFile(uint64_t sessionId, std::u16string_view fileName)
{
    std::shared_ptr<HostFile> file;
    uint64_t fileId = 0;
    {
        std::lock_guard<ReadMostlyMutex> lock(impl_->mutex);
        if (impl_->sessions.find(sessionId) == impl_->sessions.end())
            return false;
        const OpenFile* f = impl_->fileByName(fileName);
        if (f == nullptr)
            return false;
        file = f->file;
        fileId = f->id;
    }
    // Layout and record belong to the file that is being left, so the session starts over on the
    // first layout and first record of the new one. They are read without the lock, hence the
    // second lookup below.
    Session start = startOf(*file);
    std::lock_guard<ReadMostlyMutex> lock(impl_->mutex);
    auto it = impl_->sessions.find(sessionId);
    if (it == impl_->sessions.end())
        return false;
    it->second.fileId = fileId;
    it->second.layout = std::move(start.layout);
    it->second.recordId = start.recordId;
    return true;
}

uint64_t Host::sessionFileId(uint64_t sessionId) const
{
    std::lock_guard<ReadMostlyMutex> lock(impl_->mutex);
    auto it = impl_->sessions.find(sessionId);
    // Gives 0 for an unknown session, a number that no file is ever given.
    return it == impl_->sessions.end() ? 0 : it->second.fileId;
}

bool Host::loadPlugin(const std::string& utf8Path, std::string& errorText)
{
    namespace fs = std::filesystem;
    // The file system calls take this error code so that an unreadable path counts as absent and
    // does not throw.
    std::error_code ec;
    fs::path p = pathOf(utf8Path);
    std::string modulePath = utf8Path;
    if (fs::is_directory(p, ec)) {
        // A bundle: Name.fmplugin/Contents/MacOS/Name.
        fs::path inner = p / "Contents" / "MacOS" / p.stem();
        if (!fs::is_regular_file(inner, ec)) {
            errorText = "not a plug-in bundle (no Contents/MacOS/" + utf8Of(p.stem()) + "): " + utf8Path;
            return false;
        }
        modulePath = utf8Of(inner);
    } else if (!fs::exists(p, ec)) {
        errorText = "no plug-in at " + utf8Path;
        return false;
    }
    // Held from the check to the last assignment, so two threads cannot both find the place free,
    // and no message goes out while the fields are half set.
    std::lock_guard<std::recursive_mutex> lock(impl_->messageMutex);
    if (impl_->entry != nullptr) {
        errorText = "a plug-in is loaded already";
        return false;
    }
    auto module = PluginModule::load(modulePath, errorText);
    if (!module)
        return false;
    // The module stays in the local pointer until its entry point is found. If the symbol is
    // missing, the host's own fields have not been touched and another load may be tried.
    auto* entry = reinterpret_cast<fmx::FMExternCallProcPtr>(module->symbol("FMExternCallProc"));
    if (entry == nullptr) {
        errorText = "the module exports no FMExternCallProc: " + modulePath;
        return false;
    }
    impl_->module = std::move(module);
    impl_->entry = entry;
    // Loading sends nothing. Until sendInit runs, unloadPlugin skips the shutdown message.
    impl_->initialised = false;
    return true;
}

bool Host::pluginLoaded() const
{
    std::lock_guard<std::recursive_mutex> lock(impl_->messageMutex);
    return impl_->entry != nullptr;
}

int64_t Host::sendInit()
{
    std::lock_guard<std::recursive_mutex> lock(impl_->messageMutex);
    HostSwitches s = switches();
    // A member and not a local, so that the address given to the plug-in stays valid after the
    // message. The message lock is held across the assignment and the send, so another thread
    // cannot replace the text in between.
    impl_->versionBuffer = s.versionText;  // 0-terminated by the string itself
    auto answer = impl_->send(fmx::kFMXT_Init, s.applicationKind,
                              reinterpret_cast<fmx::ptrtype>(impl_->versionBuffer.c_str()), 0, 0);
    // Follows from a plug-in being loaded, not from its answer. A plug-in that refused Init is
    // thus still sent Shutdown by unloadPlugin.
    impl_->initialised = impl_->entry != nullptr;
    return answer;
}

void Host::sendIdle(uint8_t level, uint64_t sessionId)
{
    std::optional<Session> session;
    // Session 0 is not looked up, because sessionOf would put the first session in its place. An
    // idle message without a session then goes out with no scope, and so does one for an unknown
    // session, though its ID is still passed on.
    if (sessionId != 0)
        session = impl_->sessionOf(ExprEnvObj{sessionId, 0});
    if (session) {
        CurrentEnvScope scope(impl_->envOf(*session));
        impl_->send(fmx::kFMXT_Idle, level, sessionId, 0, 0);
    } else {
        impl_->send(fmx::kFMXT_Idle, level, sessionId, 0, 0);
    }
}

void Host::sendShutdown()
{
    // Clears the flag but keeps the entry point, so the plug-in can be sent Init again without
    // loading it anew.
    std::lock_guard<std::recursive_mutex> lock(impl_->messageMutex);
    impl_->send(fmx::kFMXT_Shutdown, 0, 0, 0, 0);
    impl_->initialised = false;
}

void Host::sendAppPrefs()
{
    impl_->send(fmx::kFMXT_DoAppPreferences, 0, 0, 0, 0);
}

std::u16string Host::sendGetString(uint8_t stringId, uint32_t bufferSize)
{
    // One unit longer than the size the plug-in is told, and zeroed. With bufferSize 4 there are
    // five units, the plug-in may fill four, and the loop below stops at the first zero or after
    // four. A string that fills the buffer without an end mark is still read within bounds.
    std::vector<fmx::unichar16> buffer(static_cast<size_t>(bufferSize) + 1, 0);
    impl_->send(fmx::kFMXT_GetString, stringId, 0, bufferSize, reinterpret_cast<fmx::fmxptrtype>(buffer.data()));
    std::u16string out;
    for (uint32_t i = 0; i < bufferSize && buffer[i] != 0; ++i)
        out.push_back(static_cast<char16_t>(buffer[i]));
    return out;
}

void Host::sendSessionShutdown(uint64_t sessionId)
{
    // Just tells the plug-in. The session stays in the host until endSession removes it, so a test
    // decides the order of the two.
    impl_->send(fmx::kFMXT_SessionShutdown, 0, sessionId, 0, 0);
}

void Host::sendFileShutdown(uint64_t sessionId, uint64_t fileId)
{
    // Sends the message alone; the file stays open in the host and neither ID is checked against
    // the lists.
    impl_->send(fmx::kFMXT_FileShutdown, 0, sessionId, fileId, 0);
}

void Host::unloadPlugin()
{
    std::lock_guard<std::recursive_mutex> lock(impl_->messageMutex);
    // Sent while the entry point is still set and before the host's mutex is taken. The plug-in
    // may unregister its functions while it shuts down, and that needs the mutex alone.
    if (impl_->initialised)
        sendShutdown();
    impl_->entry = nullptr;
    // The module stays mapped (see PluginModule.h); its registrations go.
    std::lock_guard<ReadMostlyMutex> l(impl_->mutex);
    // Removes whatever the plug-in left registered. Later calculations then no longer find those
    // names and do not call into an unloaded plug-in.
    impl_->functions.clear();
}

std::vector<RegisteredFunction> Host::registeredFunctions() const
{
    std::lock_guard<ReadMostlyMutex> lock(impl_->mutex);
    std::vector<RegisteredFunction> out;
    for (const auto& r : impl_->functions)
        out.push_back(r.info);
    return out;
}

HostAnswer Host::evaluate(uint64_t sessionId, std::u16string_view calculation)
{
    HostAnswer a;
    // Session 0 stands for the first session here. An unknown ID gives no session, and the
    // calculation is then evaluated without a file, layout or record.
    auto session = impl_->sessionOf(ExprEnvObj{sessionId, 0});
    // Lives until the method returns, so that a plug-in function called by the calculation finds
    // this session as the current environment. Evaluations started here are not entered in the
    // record, unlike those that come through FM_ExprEnv_Evaluate.
    std::optional<CurrentEnvScope> scope;
    if (session)
        scope.emplace(impl_->envOf(*session));
    CalcResult r = evaluateOn(*impl_, session, calculation);
    a.error = r.error;
    a.errorText = u16(r.errorText);
    a.value = std::move(r.value);
    return a;
}

HostAnswer Host::executeSQL(uint64_t sessionId, std::u16string_view sql, std::u16string_view fileName, HostRows& rows)
{
    HostAnswer a;
    auto session = impl_->sessionOf(ExprEnvObj{sessionId, 0});
    // Runs without parameters and makes no record entry, so a test can look into a file without
    // disturbing the record of what the plug-in did. The error text arrives beside the number, and
    // rows is empty on an error.
    a.error = sqlOn(*impl_, session, sql, fileName, {}, rows, a.errorText);
    return a;
}

std::vector<RecordEntry> Host::record() const
{
    return impl_->recordInOrder();
}
void Host::clearRecord()
{
    impl_->clearRecord();
}

void Host::injectFailure(const std::string& function, int nth, int code, int times)
{
    // With nth 2 and times 3, the second, third and fourth calls of the function from now on
    // report the code and the fifth works again. The arming applies to the whole process,
    // whichever thread makes the call.
    failure::arm(function, nth, code, times);
}
void Host::clearFailures()
{
    failure::clear();
}
void Host::startCallRecord()
{
    failure::startCallRecord();
}
std::vector<std::string> Host::stopCallRecord()
{
    return failure::stopCallRecord();
}
void Host::onCall(const std::string& function, std::function<void()> action)
{
    // Each function has one hook at most, so a second call for the same name replaces the first
    // action.
    failure::hook(function, std::move(action));
}

std::u16string hostValueText(const HostValue& v)
{
    return valueAsSQLText(v);
}
std::u16string hostValueDisplayText(const HostValue& v)
{
    return valueAsText(v);
}
std::string hostUtf8(std::u16string_view text)
{
    return model::utf16ToUtf8(text);
}
std::u16string hostUtf16(std::string_view utf8)
{
    return model::utf8ToUtf16(utf8);
}

}  // namespace moxhost

// ============================================================ FM_ExprEnv

using namespace moxhost;
using fmx::_fmxcpt;

namespace {

std::vector<HostValue> valuesOf(const fmx::DataVect& parameters)
{
    // One value goes out for each parameter in the same order, NULLs included, so the positions
    // still match the placeholders in the statement.
    std::vector<HostValue> out;
    for (const auto& d : objectOf<DataVectObj>(parameters).items) {
        // An empty number (one that could not be read from its text) binds as NULL.
        if (d->value.type == ValueType::Number && d->value.number.digits.empty())
            out.emplace_back();
        else
            out.push_back(d->value);
    }
    return out;
}

void recordSql(Host::Impl& impl, const std::optional<Session>& session, const std::u16string& sql,
               const std::u16string& file, int32_t error)
{
    // Successful and failing statements are both recorded, the former with error 0. The file name
    // is noted as the plug-in gave it, so an empty one means it relied on the current file.
    RecordEntry e;
    e.kind = RecordEntry::Kind::SQL;
    e.sessionId = session ? session->id : 0;
    e.text = sql;
    e.fileName = file;
    e.error = error;
    impl.addRecord(std::move(e));
}

std::string creatorOf(const fmx::QuadChar& q)
{
    const auto& c = objectOf<QuadCharObj>(q).c;
    return std::string(c.begin(), c.end());
}

// Shared by both registration calls. The pair of plug-in ID and function ID identifies a function.
// The checks run in a fixed order: arguments, refusals set by a test, then name clashes. Each
// later one is made only while the answer is still 0, so the first error found is the one
// reported.
fmx::errcode registerFunction(const fmx::QuadChar& pluginId, fmx::int16 functionId, const fmx::Text& name,
                              const fmx::Text& prototype, const fmx::Text* description, fmx::int16 minArgs,
                              fmx::int16 maxArgs, fmx::uint32 typeFlags, fmx::ExtPluginType funcPtr)
{
    auto& impl = Host::instance().impl();
    Registration r;
    r.info.pluginId = creatorOf(pluginId);
    r.info.functionId = functionId;
    r.info.name = objectOf<TextObj>(name).s;
    r.info.prototype = objectOf<TextObj>(prototype).s;
    r.info.withDescription = description != nullptr;
    if (description)
        r.info.description = objectOf<TextObj>(*description).s;
    r.info.minArgs = minArgs;
    r.info.maxArgs = maxArgs;
    r.info.flags = typeFlags;
    r.callback = funcPtr;

    fmx::errcode answer = 0;
    // A maxArgs of -1 is exempt from the comparison with minArgs. Limits of 2 and 1 are turned
    // down, 2 and 2 pass, and so do 2 and -1, while -2 fails on its own.
    if (funcPtr == nullptr || r.info.name.empty() || minArgs < 0 || maxArgs < -1 ||
        (maxArgs != -1 && maxArgs < minArgs))
        answer = static_cast<fmx::errcode>(hosterror::ParameterMissing);
    {
        // One exclusive lock covers the checks and the change. Two threads that register the same
        // name at once therefore cannot both pass the name check.
        std::lock_guard<ReadMostlyMutex> lock(impl.mutex);
        auto refused = impl.refusals.find(functionId);
        if (answer == 0 && refused != impl.refusals.end())
            answer = refused->second;
        if (answer == 0) {
            // The function's own earlier entry is left out of the comparison, so a plug-in can
            // register it again under an unchanged name. A clash is reported for another ID of the
            // same plug-in as well as for another plug-in.
            for (const auto& other : impl.functions)
                if (!(other.info.pluginId == r.info.pluginId && other.info.functionId == functionId) &&
                    calcNamesEqual(other.info.name, r.info.name))
                    answer = static_cast<fmx::errcode>(hosterror::NameExists);
        }
        if (answer == 0) {
            auto same = std::find_if(impl.functions.begin(), impl.functions.end(), [&](const Registration& o) {
                return o.info.pluginId == r.info.pluginId && o.info.functionId == functionId;
            });
            // A repeated registration overwrites the entry in its place, so the order that
            // registeredFunctions gives does not change and the list holds no second entry for the
            // same IDs.
            if (same != impl.functions.end())
                *same = r;
            else
                impl.functions.push_back(r);
        }
    }
    // Recorded after the lock is released and whatever the answer was, so a test also sees the
    // registrations that were turned down.
    RecordEntry e;
    e.kind = RecordEntry::Kind::Register;
    e.text = r.info.name;
    e.error = answer;
    impl.addRecord(std::move(e));
    return answer;
}

}  // namespace

extern "C" {

fmx::ExprEnv* FM_ExprEnv_Constructor1(_fmxcpt& _x)
{
    // __func__ is taken outside the lambda on purpose: inside it would read operator() and not the
    // name of the FM_ function. The new object belongs to the caller, who gives it back through
    // FM_ExprEnv_Delete.
    return guarded<fmx::ExprEnv*>(__func__, _x, nullptr, [&] { return handleOf<fmx::ExprEnv>(new ExprEnvObj); });
}

void FM_ExprEnv_Delete(void* self, _fmxcpt& _x)
{
    // The handle is the address of the ExprEnvObj made by the constructor call, so it is cast back
    // to that type before the delete.
    guardedDelete(__func__, _x, [&] { delete static_cast<ExprEnvObj*>(self); });
}

fmx::errcode FM_ExprEnv_Evaluate(const fmx::ExprEnv* self, const fmx::Text& expression, fmx::Data& result, _fmxcpt& _x)
{
    return guarded<fmx::errcode>(__func__, _x, 0, [&]() -> fmx::errcode {
        auto& impl = Host::instance().impl();
        const ExprEnvObj& env = objectOf<ExprEnvObj>(self);
        const std::u16string& calc = objectOf<TextObj>(expression).s;
        // The session comes from the environment the plug-in passes, not from what the thread is
        // serving. A plug-in's own thread can thus evaluate on a session it has been told about.
        auto session = impl.sessionOf(env);
        CalcResult r = evaluateOn(impl, session, calc);
        DataObj& out = objectOf<DataObj>(result);
        // On an error the result is reset to an empty value, so a value left in the object from an
        // earlier call cannot be taken for the answer.
        out.value = r.error == 0 ? std::move(r.value) : HostValue();
        RecordEntry e;
        e.kind = RecordEntry::Kind::Calculation;
        e.sessionId = session ? session->id : 0;
        e.text = calc;
        e.error = r.error;
        impl.addRecord(std::move(e));
        return static_cast<fmx::errcode>(r.error);
    });
}

fmx::errcode FM_ExprEnv_ExecuteFileSQL(const fmx::ExprEnv* self, const fmx::Text& expression, const fmx::Text& fileName,
                                       const fmx::DataVect& parameters, fmx::RowVect& result, _fmxcpt& _x)
{
    return guarded<fmx::errcode>(__func__, _x, 0, [&]() -> fmx::errcode {
        auto& impl = Host::instance().impl();
        RowVectObj& out = objectOf<RowVectObj>(result);
        // The caller may use the same row set again, so its old rows go before new ones are added.
        out.rows.clear();
        const std::u16string& sql = objectOf<TextObj>(expression).s;
        const std::u16string& file = objectOf<TextObj>(fileName).s;
        auto session = impl.sessionOf(objectOf<ExprEnvObj>(self));
        // Each row goes into the row set as the engine reads it.
        auto keep = [&out](HostRow& row) {
            // Builds the row completely before adding it to the set. The cells are moved out of
            // the engine's row, which spares a copy of long texts and containers.
            auto dv = std::make_unique<DataVectObj>();
            dv->items.reserve(row.size());
            for (auto& cell : row) {
                auto d = std::make_unique<DataObj>();
                d->value = std::move(cell);
                d->rowSetCell = true;
                dv->items.push_back(std::move(d));
            }
            out.rows.push_back(std::move(dv));
        };
        std::u16string errorText;
        int32_t err = sqlOn(impl, session, sql, file, valuesOf(parameters), keep, errorText);
        if (err != 0) {
            // Rows read before the failure are dropped, and one row with a single cell takes their
            // place, holding the error text. A caller must therefore look at the returned number
            // before it treats the row set as data.
            out.rows.clear();
            auto dv = std::make_unique<DataVectObj>();
            auto d = std::make_unique<DataObj>();
            d->value = HostValue::makeText(errorText);
            dv->items.push_back(std::move(d));
            out.rows.push_back(std::move(dv));
        }
        recordSql(impl, session, sql, file, err);
        return static_cast<fmx::errcode>(err);
    });
}

fmx::errcode FM_ExprEnv_ExecuteFileSQLTextResult(const fmx::ExprEnv* self, const fmx::Text& expression,
                                                 const fmx::Text& fileName, const fmx::DataVect& parameters,
                                                 fmx::Data& result, fmx::uint16 columnSeparator,
                                                 fmx::uint16 rowSeparator, _fmxcpt& _x)
{
    return guarded<fmx::errcode>(__func__, _x, 0, [&]() -> fmx::errcode {
        auto& impl = Host::instance().impl();
        const std::u16string& sql = objectOf<TextObj>(expression).s;
        const std::u16string& file = objectOf<TextObj>(fileName).s;
        auto session = impl.sessionOf(objectOf<ExprEnvObj>(self));
        // Composed row by row as the engine reads them: the rows are not kept.
        std::u16string text;
        // A flag is needed because the text alone cannot tell: a first row whose only value is
        // empty leaves the text empty, yet a separator must still come before the second row.
        bool firstRow = true;
        // Separators go between items and not after the last. With a comma for columns and a
        // semicolon for rows, two rows of two become a,b;c,d.
        auto compose = [&](HostRow& row) {
            if (!firstRow)
                text.push_back(static_cast<char16_t>(rowSeparator));
            firstRow = false;
            for (size_t c = 0; c < row.size(); ++c) {
                if (c != 0)
                    text.push_back(static_cast<char16_t>(columnSeparator));
                appendValueAsSQLText(text, row[c]);
            }
        };
        std::u16string errorText;
        int32_t err = sqlOn(impl, session, sql, file, valuesOf(parameters), compose, errorText);
        // The error text replaces whatever was composed so far, so partial rows and a message are
        // not mixed.
        if (err != 0)
            text = errorText;
        DataObj& out = objectOf<DataObj>(result);
        out.value = HostValue::makeText(std::move(text));
        recordSql(impl, session, sql, file, err);
        return static_cast<fmx::errcode>(err);
    });
}

fmx::errcode FM_ExprEnv_RegisterExternalFunction(const fmx::QuadChar& pluginId, fmx::int16 functionId,
                                                 const fmx::Text& functionName, const fmx::Text& functionPrototype,
                                                 fmx::int16 minArgs, fmx::int16 maxArgs, fmx::uint32 typeFlags,
                                                 fmx::ExtPluginType funcPtr, _fmxcpt& _x)
{
    return guarded<fmx::errcode>(__func__, _x, 0, [&] {
        // The null description marks the plain form, which the registration keeps as
        // withDescription false.
        return registerFunction(pluginId, functionId, functionName, functionPrototype, nullptr, minArgs, maxArgs,
                                typeFlags, funcPtr);
    });
}

#if !defined(MOXHOST_OMIT_FM_ExprEnv_RegisterExternalFunctionEx)
fmx::errcode FM_ExprEnv_RegisterExternalFunctionEx(const fmx::QuadChar& pluginId, fmx::int16 functionId,
                                                   const fmx::Text& functionName, const fmx::Text& functionPrototype,
                                                   const fmx::Text& functionDescription, fmx::int16 minArgs,
                                                   fmx::int16 maxArgs, fmx::uint32 typeFlags,
                                                   fmx::ExtPluginType funcPtr, _fmxcpt& _x)
{
    return guarded<fmx::errcode>(__func__, _x, 0, [&] {
        // The address of the description is passed even if its text is empty, so withDescription
        // tells which of the two calls the plug-in used. Defining the macro above leaves the
        // function out of the build.
        return registerFunction(pluginId, functionId, functionName, functionPrototype, &functionDescription, minArgs,
                                maxArgs, typeFlags, funcPtr);
    });
}
#endif

fmx::errcode FM_ExprEnv_UnRegisterExternalFunction(const fmx::QuadChar& pluginId, fmx::int16 functionId, _fmxcpt& _x)
{
    return guarded<fmx::errcode>(__func__, _x, 0, [&]() -> fmx::errcode {
        auto& impl = Host::instance().impl();
        std::string creator = creatorOf(pluginId);
        RecordEntry e;
        e.kind = RecordEntry::Kind::Unregister;
        // The text for a function that is not registered: creator ABCD and ID 101 are recorded as
        // "ABCD 101". When the function is found, its name replaces this.
        e.text = u16(creator + " " + std::to_string(functionId));
        {
            std::lock_guard<ReadMostlyMutex> lock(impl.mutex);
            auto it = std::find_if(impl.functions.begin(), impl.functions.end(), [&](const Registration& r) {
                return r.info.pluginId == creator && r.info.functionId == functionId;
            });
            // An unknown function is not an error: nothing is erased and the answer is still 0. A
            // call that is already running is not disturbed, since callFunction copied the
            // callback first.
            if (it != impl.functions.end()) {
                e.text = it->info.name;
                impl.functions.erase(it);
            }
        }
        impl.addRecord(std::move(e));
        return 0;
    });
}

#if !defined(MOXHOST_OMIT_FM_ExprEnv_SessionID)
fmx::ptrtype FM_ExprEnv_SessionID(const fmx::ExprEnv* self, _fmxcpt& _x)
{
    // Gives the number held by the environment itself. An environment that names no session
    // answers 0 here, although evaluation and SQL would run it on the first session.
    return guarded<fmx::ptrtype>(__func__, _x, 0,
                                 [&] { return static_cast<fmx::ptrtype>(objectOf<ExprEnvObj>(self).sessionId); });
}
#endif

#if !defined(MOXHOST_OMIT_FM_ExprEnv_FileID)
fmx::ptrtype FM_ExprEnv_FileID(const fmx::ExprEnv* self, _fmxcpt& _x)
{
    return guarded<fmx::ptrtype>(__func__, _x, 0, [&] {
        const ExprEnvObj& env = objectOf<ExprEnvObj>(self);
        // A file set in the environment answers at once. Otherwise the session's current file
        // does, where an environment without a session ID counts as the first session. If there is
        // no session the answer is 0.
        if (env.fileId != 0)
            return static_cast<fmx::ptrtype>(env.fileId);
        auto session = Host::instance().impl().sessionOf(env);
        return static_cast<fmx::ptrtype>(session ? session->fileId : 0);
    });
}
#endif

// Fonts the host knows by PostScript name; IDs from 1.
static const char16_t* const kFonts[] = {u"Helvetica", u"Helvetica-Bold", u"Times-Roman", u"Courier", u"ArialMT"};

#if !defined(MOXHOST_OMIT_FM_Data_GetPostscriptFontID)
fmx::uint16 FM_Data_GetPostscriptFontID(const fmx::Data* self, const fmx::Text& fontName, _fmxcpt& _x)
{
    return guarded<fmx::uint16>(__func__, _x, 0, [&]() -> fmx::uint16 {
        (void)objectOf<DataObj>(self);
        // Names must match exactly, upper and lower case included. Courier is at index 3 and so
        // has ID 4, while 0 says that the font is not known.
        const std::u16string& n = objectOf<TextObj>(fontName).s;
        for (size_t i = 0; i < std::size(kFonts); ++i)
            if (n == kFonts[i])
                return static_cast<fmx::uint16>(i + 1);
        return 0;
    });
}
#endif

#if !defined(MOXHOST_OMIT_FM_Data_GetPostscriptFontInfo)
bool FM_Data_GetPostscriptFontInfo(const fmx::Data* self, fmx::uint16 fontId, fmx::Text& fontName, _fmxcpt& _x)
{
    return guarded<bool>(__func__, _x, false, [&] {
        (void)objectOf<DataObj>(self);
        // The reverse of the lookup above: ID 4 reads index 3. Both 0 and numbers past the end of
        // the table give false and leave fontName as it was.
        if (fontId == 0 || fontId > std::size(kFonts))
            return false;
        objectOf<TextObj>(fontName).s = kFonts[fontId - 1];
        return true;
    });
}
#endif

}  // extern "C"
