// Shared set-up of the SQL execution and queue tests: a host with two small
// files and a session on the first, the plug-in store (with its queue) built
// as the plug-in thread builds it, locking on, and the debug lines captured
// so that tests can see which way a statement went to the host.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Host.h"
#include "HostConstants.h"
#include "MoxConfig.h"
#include "MoxDebug.h"
#include "PluginConfig.h"
#include "PluginLocations.h"
#include "PluginParameter.h"
#include "PluginPrefs.h"
#include "../support/HostTextTestSupport.h"
#include "runtime/PluginSeams.h"

namespace sqltest {

using hosttext::U;
using hosttext::u16;
using hosttext::utf8;

inline const char* kPeople = R"(
table "People"
  field "Name" text
  field "Age" number
  field "Born" date
occurrence "Friends" of "People"
layout "People List" on "People" fields "Name", "Age"
record "People" values 'Ann', 41, DATE '1983-05-01'
record "People" values 'Bob', 7, NULL
)";

// Debug lines as they are written; an optional hook sees each one on the
// writing thread, outside the capture's own mutex.
class LineCapture {
public:
    static LineCapture& instance()
    {
        static LineCapture capture;
        return capture;
    }
    static void write(const std::string&, unsigned int, const std::string& message, std::int8_t)
    {
        LineCapture& c = instance();
        std::function<void(const std::string&)> hook;
        {
            std::lock_guard<std::mutex> lock(c.mutex_);
            c.lines_.push_back(message);
            hook = c.hook_;
        }
        if (hook)
            hook(message);
    }
    void start(std::function<void(const std::string&)> hook = {})
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
        hook_ = std::move(hook);
    }
    void stopHook()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        hook_ = nullptr;
    }
    std::vector<std::string> lines()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    // Lines that hold the text (a scope's lines begin with its name).
    std::vector<std::string> linesContaining(const std::string& text)
    {
        std::vector<std::string> found;
        for (const std::string& line : lines())
            if (line.find(text) != std::string::npos)
                found.push_back(line);
        return found;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
    std::function<void(const std::string&)> hook_;
};

// The test program's preferences: in this folder beside the program, as if the
// host application stood a few levels below it. Each build folder has its own.
inline constexpr char16_t kSQLTestPrefsFolder[] = u"sql-test-prefs";

inline bool sqlTestAppLocation(MoxFileRef* out)
{
    if (!fmAppLocation(out) || out->pathList().empty())
        return false;
    ucstringlist& items = out->mutablePathList();
    items.back() = U(kSQLTestPrefsFolder);
    for (const char16_t* level : {u"installation", u"host", u"bin", u"program"})
        items.push_back(U(level));
    return true;
}

class SQLFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& h = host();
        hosttext::resetHost(h);
        std::u16string error;
        ASSERT_NE(h.addFileFromText(kPeople, u"People", u"/data/People.fmp12", error), 0u) << moxhost::hostUtf8(error);
        ASSERT_NE(h.addFileFromText("table \"Things\"\n  field \"What\" text\nrecord \"Things\" values 'lamp'\n",
                                    u"Other", u"/data/Other.fmp12", error),
                  0u);
        session = h.createSession(u"People");
        ASSERT_NE(session, 0u);
        setMoxMultiThreaded(true);
        moxConfigInit();
        setPluginPrefsAppLocation(&sqlTestAppLocation);
        pluginConfigInit(56, 3, U(u"Server 19.6.3"));
        previousWriter = setDebugLineWriter(&LineCapture::write);
        LineCapture::instance().start();
        storeDebugMode(DebugModeTypeOn);
        h.clearRecord();
    }
    void TearDown() override
    {
        storeDebugMode(DebugModeTypeOff);
        LineCapture::instance().stopHook();
        setDebugLineWriter(previousWriter);
        setPluginConfigLockWait(0);
        envHolder.reset();
        pluginConfigShutdown();
        setPluginPrefsAppLocation(nullptr);
        moxConfigShutdown();
        setMoxMultiThreaded(false);
        auto& h = host();
        h.clearFailures();
        h.closeAllFiles();
    }

    static moxhost::Host& host() { return moxhost::Host::instance(); }

    static void hostIs(short apiVersion, std::u16string_view versionText = u"Server 19.6.3")
    {
        setFMHostConstants(apiVersion, 3, U(versionText));
    }

    // The SQL texts the host received, in order.
    static std::vector<std::u16string> sqlReceived()
    {
        std::vector<std::u16string> texts;
        for (const auto& e : host().record())
            if (e.kind == moxhost::RecordEntry::Kind::SQL)
                texts.push_back(e.text);
        return texts;
    }

    // A copy of the queue array, taken under the lock.
    static MoxVariableArray queueCopy()
    {
        PluginConfigLockHold hold;
        MoxVariableArray::const_iterator position;
        if (!hold.held() || !getPluginConfigVar(U(u"SQLQueue"), &position).empty())
            return MoxVariableArray();
        return position->arrayValue();
    }

    // A host value list of texts.
    static std::unique_ptr<fmx::DataVectAutoPtr> texts(std::initializer_list<std::u16string_view> values)
    {
        auto list = std::make_unique<fmx::DataVectAutoPtr>();
        fmx::DataAutoPtr value;
        fmx::LocaleAutoPtr locale;
        for (std::u16string_view v : values) {
            fmx::TextAutoPtr t;
            t->AssignUnicodeWithLength(v.data(), static_cast<fmx::uint32>(v.size()));
            value->SetAsText(*t, *locale);
            (*list)->PushBack(*value);
        }
        return list;
    }

    // Held through a pointer, so that TearDown gives it back before the files close.
    std::unique_ptr<fmx::ExprEnvAutoPtr> envHolder = std::make_unique<fmx::ExprEnvAutoPtr>();
    fmx::ExprEnv& env = **envHolder;
    std::unique_ptr<fmx::DataVectAutoPtr> noParametersHolder = std::make_unique<fmx::DataVectAutoPtr>();
    const fmx::DataVect& noParameters = **noParametersHolder;
    uint64_t session = 0;
    DebugLineWriter previousWriter = nullptr;
};

// A child of a queue item, or null.
inline const MoxVariable* child(const MoxVariable& item, std::u16string_view name)
{
    MoxVariableArray::const_iterator position;
    if (!item.arrayValue().variableWithName(U(name), &position))
        return nullptr;
    return &*position;
}

}  // namespace sqltest
