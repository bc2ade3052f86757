// MoxStream: the system's abstract stream of bytes. It keeps a size, a
// position and the texts of the last operation, and builds line reading and
// writing (8-bit, UTF-8, UTF-16) on five virtual byte operations that the base
// class leaves unimplemented. Byte-order marks are the string-list files' job.
#pragma once

#include <cstdint>
#include <string>

#include "text/StringList.h"
#include "text/ucstring.h"

// How an offset is counted.
enum MoxStreamDirection : int {
    MoxStreamDirectionFromStart = 0,
    MoxStreamDirectionFromEnd = 1,  // counted back from the end; the sign is ignored
    MoxStreamDirectionFromCurrent = 2
};

class MoxStream {
public:
    MoxStream();
    MoxStream(const MoxStream&) = delete;
    MoxStream& operator=(const MoxStream&) = delete;

    // Accessors: plain stores (inline, so that the byte-by-byte paths of a
    // final stream class need no calls), except readLineBuffer, which allocates.
    virtual std::string& mutableWriteLineBuffer() { return _writeLineBuffer; }
    virtual const std::string& writeLineBuffer() const { return _writeLineBuffer; }
    virtual void setSize(std::int64_t newValue) { _size = newValue; }
    virtual std::int64_t size() const { return _size; }
    virtual void setPosition(std::int64_t newValue) { _position = newValue; }
    virtual std::int64_t position() const { return _position; }
    virtual ucstring& mutableErrorString() { return _errorString; }
    virtual const ucstring& errorString() const { return _errorString; }
    virtual ucstring& mutableWarningString() { return _warningString; }
    virtual const ucstring& warningString() const { return _warningString; }
    virtual void setStreamEndedWithLineEnding(bool newValue) { _streamEndedWithLineEnding = newValue; }
    virtual bool streamEndedWithLineEnding() const { return _streamEndedWithLineEnding; }
    // Replaces the pointer and frees nothing.
    virtual void setReadLineBuffer(std::uint8_t* newValue) { _readLineBuffer = newValue; }
    // The work area of readLine, allocated on first use; null when that fails.
    virtual std::uint8_t* readLineBuffer();

    virtual ~MoxStream();

    // The base forms keep 0 <= position <= size and always answer true.
    virtual bool resize(std::int64_t newSize, MoxStreamDirection direction);
    virtual bool reposition(std::int64_t newPosition, MoxStreamDirection direction);
    // The byte operations; the base forms fail with "<name>() Base Function is
    // not overridden" and answer 0.
    virtual int readBytes(std::uint8_t* outBytes, int count);
    virtual int peekBytes(std::uint8_t* outBytes, int count);
    virtual int writeBytes(const std::uint8_t* bytes, int count);
    virtual int readFromStream(MoxStream* input, int count);
    virtual int writeToStream(MoxStream* output, int count);

    bool atEnd() const;

    // One line from the current position; the position ends after the line
    // ending consumed. Answers the bytes (8-bit, UTF-8) or 16-bit units
    // (UTF-16) placed in the line, 0 on failure or at the end (the warning
    // "No lines left to read"). charSet is kCharSetUTF8 or kCharSetUTF16.
    int readLine(std::string* outResult, StringLineEndingType lineEndingType, bool trimLineEnding);
    int readLine(ucstring* outResult, StringLineEndingType lineEndingType, short charSet, bool littleEndian,
                 bool trimLineEnding);
    // The line and its ending (type any: none). UTF-16 is written big-endian.
    // Answers the bytes written.
    int writeLine(const std::string& line, StringLineEndingType lineEndingType);
    int writeLine(const ucstring& line, StringLineEndingType lineEndingType, short charSet);

protected:
    void clearTexts();

    // The bytes from the position on that readBytes calls of one byte each
    // would copy straight from the stream's memory with nothing else
    // happening; answers how many (0 when none, as in the base form) and sets
    // *outBytes to the first. skipBufferedReadRun moves past count of them
    // with the same effect on the texts and the position as those calls. The
    // line reader takes runs of bytes this way instead of a call per byte.
    virtual int bufferedReadRun(const std::uint8_t** outBytes);
    virtual void skipBufferedReadRun(int count);

private:
    // The line reader shared by the three encodings.
    template <class Reader>
    int readLineWith(Reader& reader, StringLineEndingType lineEndingType, bool trimLineEnding);

    std::string _writeLineBuffer;
    std::int64_t _size = 0;
    std::int64_t _position = 0;
    ucstring _errorString;
    ucstring _warningString;
    bool _streamEndedWithLineEnding = false;
    std::uint8_t* _readLineBuffer = nullptr;
};
