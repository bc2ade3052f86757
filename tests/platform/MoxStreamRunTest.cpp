// The line reader takes the bytes a buffered file stream holds in memory as
// runs instead of a call per byte. Every line, count, position, text and end
// flag must be what reading byte by byte gives: the same kind of stream behind
// a stream that passes each byte operation on, and offers no runs, is the
// measure. Small windows put their ends inside lines, characters and line
// endings.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "MoxFileStream.h"
#include "StreamTestSupport.h"

using filetest::utf8;
using filetest::writeFile;

namespace {

// Lines of every kind: CR, LF, CR LF and lone CRs, UTF-8 sequences of two
// and three bytes, invalid bytes, NUL, and a long line.
std::string mixedContent()
{
    std::string text = "alpha\rbeta\ngamma\r\ndelta\r\repsilon\n\rz\xC3\xA9ta \xE4\xB8\xAD\xE6\x96\x87\r\n";
    text += "bad \x80\xC3 \xE4\xB8 end\r\n";
    text += std::string("nul\0byte\n", 9);
    for (int i = 0; i < 300; ++i)
        text += static_cast<char>(i % 7 == 0 ? '\r' : i % 11 == 0 ? '\n' : 'a' + i % 26);
    text += std::string(200, 'x') + "\xE2\x82\xAC" + std::string(61, 'y') + "\r";
    return text;
}

struct LineRead {
    int count = 0;
    std::string line;  // the 8-bit line, or the UTF-8 of the 16-bit one
    std::int64_t position = 0;
    std::string error, warning;
    bool ended = false;

    bool operator==(const LineRead&) const = default;
};

std::ostream& operator<<(std::ostream& out, const LineRead& r)
{
    return out << r.count << " [" << streamtest::hex(r.line) << "] at " << r.position << " '" << r.error << "' '"
               << r.warning << "' " << r.ended;
}

enum class Reading { EightBit, UTF8, UTF16Big, UTF16Little };

std::vector<LineRead> readAll(MoxStream& stream, Reading reading, StringLineEndingType type, bool trim)
{
    std::vector<LineRead> reads;
    for (int guard = 0; guard < 2000; ++guard) {
        LineRead r;
        if (reading == Reading::EightBit) {
            r.count = stream.readLine(&r.line, type, trim);
        } else {
            ucstring line;
            const short charSet = reading == Reading::UTF8 ? kCharSetUTF8 : kCharSetUTF16;
            r.count = stream.readLine(&line, type, charSet, reading == Reading::UTF16Little, trim);
            r.line = streamtest::hex(std::string(reinterpret_cast<const char*>(line.data()), line.size() * 2));
        }
        r.position = stream.position();
        r.error = utf8(stream.errorString());
        r.warning = utf8(stream.warningString());
        r.ended = stream.streamEndedWithLineEnding();
        reads.push_back(r);
        if (r.count == 0 && stream.atEnd())
            break;
    }
    return reads;
}

// Passes everything the line reader uses on to a file stream; has no runs of
// its own, so the reader goes byte by byte through the file stream's calls.
class ByteByByte : public MoxStream {
public:
    explicit ByteByByte(MoxFileStream& inner) : _inner(inner) {}
    void setSize(std::int64_t v) override { _inner.setSize(v); }
    std::int64_t size() const override { return _inner.size(); }
    void setPosition(std::int64_t v) override { _inner.setPosition(v); }
    std::int64_t position() const override { return _inner.position(); }
    ucstring& mutableErrorString() override { return _inner.mutableErrorString(); }
    const ucstring& errorString() const override { return _inner.errorString(); }
    ucstring& mutableWarningString() override { return _inner.mutableWarningString(); }
    const ucstring& warningString() const override { return _inner.warningString(); }
    void setStreamEndedWithLineEnding(bool v) override { _inner.setStreamEndedWithLineEnding(v); }
    bool streamEndedWithLineEnding() const override { return _inner.streamEndedWithLineEnding(); }
    int readBytes(std::uint8_t* out, int count) override { return _inner.readBytes(out, count); }
    int peekBytes(std::uint8_t* out, int count) override { return _inner.peekBytes(out, count); }

private:
    MoxFileStream& _inner;
};

class LineRuns : public filetest::TempFolderTest {};

TEST_F(LineRuns, ReadAsByteByByteInEveryEncodingEndingAndWindow)
{
    // Two copies: the Windows form lets no second stream open a file that a
    // read/write stream holds.
    writeFile(at("lines.txt"), mixedContent());
    writeFile(at("measure.txt"), mixedContent());
    const StringLineEndingType types[] = {StringLineEndingTypeAny, StringLineEndingTypeCR, StringLineEndingTypeLF,
                                          StringLineEndingTypeCRLF};
    for (Reading reading : {Reading::EightBit, Reading::UTF8, Reading::UTF16Big, Reading::UTF16Little})
        for (StringLineEndingType type : types)
            for (bool trim : {true, false})
                for (int window : {1, 2, 7, 16, 64, 16384})
                    for (MoxFileStreamMode mode : {MoxFileStreamModeRead, MoxFileStreamModeReadWrite}) {
                        MoxFileStream inner(window), buffered(window);
                        ASSERT_TRUE(inner.attachToFile(refTo("measure.txt"), mode, nullptr));
                        ASSERT_TRUE(buffered.attachToFile(refTo("lines.txt"), mode, nullptr));
                        ByteByByte oneByOne(inner);
                        ASSERT_EQ(readAll(buffered, reading, type, trim), readAll(oneByOne, reading, type, trim))
                            << "reading " << static_cast<int>(reading) << " type " << type << " trim " << trim
                            << " window " << window << " mode " << mode;
                    }
}

// A stream in memory that offers its bytes as runs up to a failing byte, and
// counts the calls of its byte operations.
class RunMemoryStream : public streamtest::MemoryStream {
public:
    using MemoryStream::MemoryStream;
    int readBytes(std::uint8_t* outBytes, int count) override
    {
        ++calls;
        return MemoryStream::readBytes(outBytes, count);
    }
    int peekBytes(std::uint8_t* outBytes, int count) override
    {
        ++calls;
        return MemoryStream::peekBytes(outBytes, count);
    }
    int calls = 0;

protected:
    int bufferedReadRun(const std::uint8_t** outBytes) override
    {
        const std::int64_t end = failReadAt >= 0 ? failReadAt : size();
        const std::int64_t run = end - position() - 1;
        if (run <= 0)
            return 0;
        *outBytes = reinterpret_cast<const std::uint8_t*>(data.data()) + position();
        return static_cast<int>(run);
    }
    void skipBufferedReadRun(int count) override
    {
        clearTexts();
        setPosition(position() + count);
    }
};

TEST(LineRunsInMemory, ALongLineTakesAFewCallsNotOnePerByte)
{
    RunMemoryStream stream(std::string(10000, 'q') + "\r\nnext");
    std::string line;
    EXPECT_EQ(stream.readLine(&line, StringLineEndingTypeAny, true), 10000);
    EXPECT_EQ(line, std::string(10000, 'q'));
    EXPECT_EQ(stream.position(), 10002);
    EXPECT_LE(stream.calls, 4);
}

// A failed read leaves the whole 64-byte chunks of the line's settled bytes,
// with runs as without them; a line ending's unit has not settled.
TEST(LineRunsInMemory, AFailedReadLeavesTheSameChunks)
{
    struct Case {
        const char* name;
        std::string input;
        std::int64_t failAt;
        StringLineEndingType type;
        std::string eightBit;  // what stays of the 8-bit line
    };
    const Case cases[] = {
        {"inside the third chunk", std::string(150, 'a'), 140, StringLineEndingTypeAny, std::string(128, 'a')},
        {"CR as 64th byte, the peek fails", std::string(63, 'b') + "\rc", 64, StringLineEndingTypeAny, ""},
        {"CR LF lines, LF read fails", std::string(63, 'b') + "\r\n", 64, StringLineEndingTypeCRLF, ""},
        {"lone CR of CR LF lines settles", std::string(63, 'b') + "\rxx", 65, StringLineEndingTypeCRLF,
         std::string(63, 'b') + "\r"},
    };
    for (const Case& c : cases) {
        for (bool runs : {false, true}) {
            std::unique_ptr<streamtest::MemoryStream> stream =
                runs ? std::make_unique<RunMemoryStream>(c.input) : std::make_unique<streamtest::MemoryStream>(c.input);
            stream->failReadAt = c.failAt;
            std::string line;
            EXPECT_EQ(stream->readLine(&line, c.type, false), 0) << c.name;
            EXPECT_EQ(utf8(stream->errorString()), "read failed") << c.name;
            EXPECT_EQ(line, c.eightBit) << c.name << " runs " << runs;
        }
    }
    // UTF-8: a chunk does not end inside a character, so the euro sign that
    // straddles byte 64 starts the second chunk and is lost with it.
    for (bool runs : {false, true}) {
        const std::string input = std::string(62, 'e') + "\xE2\x82\xAC" + std::string(80, 'f');
        std::unique_ptr<streamtest::MemoryStream> stream =
            runs ? std::make_unique<RunMemoryStream>(input) : std::make_unique<streamtest::MemoryStream>(input);
        stream->failReadAt = 120;
        ucstring line;
        EXPECT_EQ(stream->readLine(&line, StringLineEndingTypeAny, kCharSetUTF8, false, true), 0);
        EXPECT_EQ(utf8(line), std::string(62, 'e')) << "runs " << runs;
    }
}

}  // namespace
