// The test host itself, as moxhost and the tests drive it: its switches, the
// open files, the sessions, the loaded plug-in and the messages sent to it,
// the functions the plug-in registered, evaluation and SQL on a session, the
// record of what the plug-in sent, and failure injection.
//
// There is one host per process (Host::instance()), as the plug-in sees one
// host library. Every member may be called from several threads at once.
#pragma once

#include "HostValue.h"
#include "calc/CalcEvaluator.h"
#include "model/HostFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#if defined(_WIN32) && defined(MOX_FMX_BUILDING_HOST)
#define MOXHOST_API __declspec(dllexport)
#elif defined(_WIN32)
#define MOXHOST_API __declspec(dllimport)
#else
#define MOXHOST_API __attribute__((visibility("default")))
#endif

namespace moxhost {

// What the host tells the plug-in about itself.
struct HostSwitches {
    std::u16string versionText = u"Server 19.6.3";
    int16_t interfaceVersion = 56;
    uint8_t applicationKind = 3;  // a server-side host
    // Refuse a schema change (CREATE, DROP, ALTER) sent while a plug-in
    // function runs inside a calculation, as a host that cannot change its
    // schema in the middle of evaluating does (error 3); the same statement
    // sent outside a calculation, at an idle message, runs.
    bool refuseSchemaChangeInCalculation = false;
};

// One thing the plug-in sent or did, in order.
struct RecordEntry {
    enum class Kind { SQL, Calculation, Register, Unregister, StartScript };
    Kind kind = Kind::SQL;
    uint64_t sessionId = 0;
    std::u16string text;      // the SQL, the calculation, the function name, the script name
    std::u16string fileName;  // the file named with SQL or a script; empty when none
    int32_t error = 0;        // the host's answer
};

// A function the plug-in registered.
struct RegisteredFunction {
    std::string pluginId;  // the four creator characters
    int16_t functionId = 0;
    std::u16string name;
    std::u16string prototype;
    std::u16string description;  // empty when registered without one
    int16_t minArgs = 0;
    int16_t maxArgs = 0;
    uint32_t flags = 0;
    bool withDescription = false;
};

// A value answered by a calculation or SQL run through the host.
struct HostAnswer {
    int32_t error = 0;
    std::u16string errorText;
    HostValue value;
};

class MOXHOST_API Host {
public:
    static Host& instance();

    // ---- switches
    HostSwitches switches() const;
    void setSwitches(const HostSwitches& s);
    // Refuse the registration of a function ID with a host error number (0: accept again).
    void refuseRegistration(int16_t functionId, int16_t error);
    // The answer the start-script call-back gives (0: accepted).
    void setStartScriptAnswer(int16_t error);

    // ---- files
    // Takes a file over; answers its file ID. A file of the same name
    // (host-style comparison) is replaced.
    uint64_t addFile(std::unique_ptr<HostFile> file);
    // Loads a solution folder or file; answers false with a text on failure.
    bool openSolution(const std::string& utf8Path, std::u16string& errorText);
    // A file built from solution text (see model/SolutionLoader.h); 0 with a
    // text on failure.
    uint64_t addFileFromText(std::string_view utf8Text, std::u16string name, std::u16string path,
                             std::u16string& errorText);
    std::vector<std::u16string> fileNames() const;
    void closeAllFiles();

    // ---- sessions
    // A new session on a file (empty: the first open file), on the file's
    // first layout and that layout's first record. Answers 0 when no file is open.
    uint64_t createSession(std::u16string_view fileName = {});
    void endSession(uint64_t sessionId);
    bool setLayout(uint64_t sessionId, std::u16string_view layoutName);
    bool setRecord(uint64_t sessionId, int64_t recordId);
    // Whether the record is one of the table occurrence of the session's
    // current layout. setRecord takes any ID: tests need sessions on records
    // that are not there.
    bool recordExists(uint64_t sessionId, int64_t recordId) const;
    bool setCurrentFile(uint64_t sessionId, std::u16string_view fileName);
    // The file ID of the session's current file (0: no such session).
    uint64_t sessionFileId(uint64_t sessionId) const;

    // ---- the plug-in
    // Loads a plug-in module (a bundle folder "X.fmplugin", or a module file);
    // false with a text when it cannot be loaded or has no entry point.
    bool loadPlugin(const std::string& utf8Path, std::string& errorText);
    bool pluginLoaded() const;
    // Sends initialise; answers the plug-in's answer (56 on acceptance).
    int64_t sendInit();
    void sendIdle(uint8_t level, uint64_t sessionId);
    void sendShutdown();
    void sendAppPrefs();
    // The text the plug-in answers for a string ID, read into a buffer of
    // bufferSize units.
    std::u16string sendGetString(uint8_t stringId, uint32_t bufferSize = 1024);
    void sendSessionShutdown(uint64_t sessionId);
    void sendFileShutdown(uint64_t sessionId, uint64_t fileId);
    // Sends shutdown if the plug-in was initialised and unloads it.
    void unloadPlugin();

    std::vector<RegisteredFunction> registeredFunctions() const;

    // ---- work on a session, as a user of that session would cause it
    HostAnswer evaluate(uint64_t sessionId, std::u16string_view calculation);
    // The host's own SQL on a file of the session (empty: its current file).
    HostAnswer executeSQL(uint64_t sessionId, std::u16string_view sql, std::u16string_view fileName, HostRows& rows);

    // ---- the record
    std::vector<RecordEntry> record() const;
    void clearRecord();

    // ---- failure injection: the nth call (1-based, counted from now) of the
    // named FM_ function reports `code` (1 or 2), and so do the `times`-1
    // calls after it.
    void injectFailure(const std::string& function, int nth, int code, int times = 1);
    // Also removes every hook.
    void clearFailures();
    // ---- the record of FM_ calls: the name of every FM_ function called
    // (by any module, the plug-in's included) between start and stop, in
    // order, each call once.
    void startCallRecord();
    std::vector<std::string> stopCallRecord();
    // Runs `action` on the calling thread at the start of every call of the
    // named FM_ function, so that a test can act while the plug-in is inside
    // that call; an empty action removes it.
    void onCall(const std::string& function, std::function<void()> action);

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    Host();
    ~Host();
    std::unique_ptr<Impl> impl_;
};

// Text of a value as an SQL text result shows it (dates as YYYY-MM-DD ...).
MOXHOST_API std::u16string hostValueText(const HostValue& v);
// Text of a value as a calculation shows it (dates as M/D/YYYY ...).
MOXHOST_API std::u16string hostValueDisplayText(const HostValue& v);
MOXHOST_API std::string hostUtf8(std::u16string_view text);
MOXHOST_API std::u16string hostUtf16(std::string_view utf8);

}  // namespace moxhost
