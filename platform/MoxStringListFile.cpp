// Reading and writing string-list files through the line operations of the
// streams; files go through a file stream with a 16384-byte buffer.

#include "MoxStringListFile.h"

#include "MoxFileStream.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

namespace {

// Turns lists of strings into line-based byte streams and back, for 8-bit strings and for ucstring
// with a choice of encoding. The file routines open a MoxFileStream through loadFile or saveFile,
// then pass it to the matching stream routine as a lambda. That routine settles the start position
// or the byte-order mark and leaves the loop to readLines or writeLines. Failures travel back as
// error texts: the loops read the stream's errorString after each line, and try blocks turn
// exceptions into texts, so an empty result means success.
constexpr int kFileBufferSize = 16384;
// Reserving is only a hint; a huge stream must not make it fail.
constexpr std::int64_t kMostLinesReserved = 1 << 20;

ucstring pathText(const MoxFileRef& ref)
{
    return ref.pathAsString(kMoxFileStreamPathStyle, true);
}

// Runs inside the callers' try blocks, because reserve can throw.
template <class List>
void reserveLines(List* list, const MoxStream& stream)
{
    if (stream.size() <= 0)
        return;
    // Guesses 60 bytes a line plus a tenth: 6000 bytes give 100, then 110 entries. The integer
    // division comes first, so a stream under 60 bytes reserves 0 and the list simply grows as
    // lines are added.
    const std::int64_t lines = static_cast<std::int64_t>(static_cast<double>(stream.size() / 60) * 1.1);
    list->reserve(static_cast<std::size_t>(std::min(lines, kMostLinesReserved)));
}

// Reads lines until the position reaches the size. A read that consumes
// nothing (a stream whose data ends before its size says) ends the loading
// with a failure instead of adding empty lines for ever.
template <class List, class ReadLine>
ucstring readLines(List* list, MoxStream* stream, ReadLine readLine)
{
    try {
        // Data that ends with a line ending leaves the position equal to the size, so no extra
        // empty line is added: "a", LF, "b", LF loads as two entries.
        while (stream->position() < stream->size()) {
            const std::int64_t before = stream->position();
            typename List::value_type line;
            readLine(&line);
            // Tested before the line is stored, so a line whose read failed is dropped while the
            // earlier ones stay in the list.
            if (!stream->errorString().empty())
                return stream->errorString();
            if (stream->position() <= before)
                return u8text("Error Reading From Stream.");
            list->push_back(std::move(line));
        }
    } catch (...) {
        return u8text("Error Reading From Stream.");
    }
    return ucstring();
}

template <class List, class WriteLine>
ucstring writeLines(const List& working, MoxStream* stream, StringLineEndingType lineEndingType, WriteLine writeLine)
{
    for (std::size_t i = 0; i < working.size(); ++i) {
        // Type any writes no ending, which is how the last line goes out bare: three lines with LF
        // become a LF b LF c. A single line is written without an ending at all.
        writeLine(working[i], i + 1 < working.size() ? lineEndingType : StringLineEndingTypeAny);
        if (!stream->errorString().empty())
            return stream->errorString();
    }
    return ucstring();
}

// Answers null when the memory for the object cannot be had. The nothrow form does not stop an
// exception from the constructor itself, so the callers both catch and test for null.
std::unique_ptr<MoxFileStream> makeFileStream()
{
    return std::unique_ptr<MoxFileStream>(new (std::nothrow) MoxFileStream(kFileBufferSize));
}

template <class List, class Load>
ucstring loadFile(List* outResult, const MoxFileRef& fileRef, Load load)
{
    if (!outResult)
        return u8text("Output is NULL.");
    // Emptied before the file is opened, so a failed open leaves an empty list and not the
    // previous contents.
    outResult->clear();
    const ucstring path = pathText(fileRef);
    std::unique_ptr<MoxFileStream> stream;
    try {
        stream = makeFileStream();
    } catch (...) {
    }
    if (!stream)
        return u8text("Could not create File Stream for ") + path;
    try {
        if (!stream->attachToFile(fileRef, MoxFileStreamModeRead, nullptr))
            return u8text("Could not Open File for Reading: ") + path + u8text("; ") + stream->errorString();
        return load(stream.get());
    } catch (...) {
        return u8text("Error Opening or Reading from ") + path;
    }
}

// The order matters: the path is checked and a missing file created before the stream opens it,
// and the old contents are cut only once the open has succeeded. From that cut on, a failure
// leaves the file without its former contents.
template <class Save>
ucstring saveFile(const MoxFileRef& fileRef, Save save)
{
    const ucstring path = pathText(fileRef);
    MoxFileRef target(fileRef);
    bool isDir = false, isFile = false;
    if (!target.isValid(&isDir, &isFile, false))
        return u8text("Error Saving to ") + path + u8text("; The Path is Invalid.");
    if (isDir)
        return u8text("Error Saving to ") + path + u8text("; The Path references a Folder instead of a File.");
    // Reached with a valid path that is not a folder; a file that already exists is kept here and
    // emptied further down.
    if (!isFile && !target.createFile(nullptr, true))
        return u8text("Error Creating File ") + path + u8text("; ") + target.errorString();
    std::unique_ptr<MoxFileStream> stream;
    try {
        stream = makeFileStream();
    } catch (...) {
    }
    if (!stream)
        return u8text("Could not create File Stream for ") + path;
    try {
        if (!stream->attachToFile(fileRef, MoxFileStreamModeWrite, nullptr))
            return u8text("Could not open File for Writing: ") + stream->errorString();
        // Without this, a shorter list would leave the tail of the old file behind: 10 bytes
        // written over 100 would keep the last 90. It also means that saving an empty list, which
        // writes nothing, leaves an empty file.
        if (!stream->resize(0, MoxStreamDirectionFromStart))
            return u8text("Could not set File Size to 0: ") + stream->errorString();
        const ucstring error = save(stream.get());
        if (!error.empty())
            return error;
        // The last collected bytes are written here rather than by the
        // destructor, so that a failure to write them is not a success.
        stream->flushWriteBuffer();
        return stream->errorString();
    } catch (...) {
        return u8text("Error Saving to File Stream for ") + path;
    }
}

}  // namespace

ucstring stringlistLoadFromStream(std::vector<std::string>* outResult, MoxStream* inputStream)
{
    if (!outResult)
        return u8text("Output is NULL.");
    outResult->clear();
    if (!inputStream)
        return u8text("Input is NULL.");
    try {
        reserveLines(outResult, *inputStream);
        inputStream->reposition(0, MoxStreamDirectionFromStart);
    } catch (...) {
        return u8text("Error Reading From Stream.");
    }
    // The count from readLine is ignored, since 0 can stand for an empty line as well as a
    // failure; readLines judges by the error text and the position instead.
    return readLines(outResult, inputStream,
                     [inputStream](std::string* line) { inputStream->readLine(line, StringLineEndingTypeAny, true); });
}

ucstring stringlistLoadFromStream(ucstringlist* outResult, MoxStream* inputStream, bool skipByteOrderMarkCheck,
                                  bool inLittleEndian, short inCharSet)
{
    if (!outResult)
        return u8text("Output is NULL.");
    outResult->clear();
    if (!inputStream)
        return u8text("Input is NULL.");
    short charSet = inCharSet;
    bool littleEndian = inLittleEndian;
    try {
        reserveLines(outResult, *inputStream);
        inputStream->reposition(0, MoxStreamDirectionFromStart);
        if (!skipByteOrderMarkCheck) {
            std::uint8_t head[4] = {0, 0, 0, 0};
            // Peeking has to leave the position at 0, because nothing rewinds the stream when no
            // encoding is recognised. A stream shorter than four bytes is judged on the bytes
            // obtained alone.
            const int got = inputStream->peekBytes(head, 4);
            short found = kCharSetUTF8;
            bool foundLittle = false;
            std::uint16_t markLength = 0;
            if (got > 0 &&
                checkForUnicodeCharSet(head, static_cast<std::uint16_t>(got), &found, &foundLittle, &markLength)) {
                charSet = found;
                littleEndian = foundLittle;
                // Skips the mark so that it does not become part of the first line: after EF BB BF
                // reading starts at position 3.
                inputStream->reposition(markLength, MoxStreamDirectionFromStart);
            }
        }
    } catch (...) {
        return u8text("Error while checking for Byte Order Mark in Stream.");
    }
    // Captures by value, after the detection, so each line is read with the encoding finally
    // chosen.
    return readLines(outResult, inputStream, [=](ucstring* line) {
        inputStream->readLine(line, StringLineEndingTypeAny, charSet, littleEndian, true);
    });
}

ucstring stringlistLoadFromFile(std::vector<std::string>* outResult, const MoxFileRef& fileRef)
{
    return loadFile(outResult, fileRef,
                    [outResult](MoxFileStream* stream) { return stringlistLoadFromStream(outResult, stream); });
}

ucstring stringlistLoadFromFile(ucstringlist* outResult, const MoxFileRef& fileRef, short charSet)
{
    return loadFile(outResult, fileRef, [outResult, charSet](MoxFileStream* stream) {
        // Keeps the mark check on and falls back to big-endian, the byte order in which the savers
        // write UTF-16.
        return stringlistLoadFromStream(outResult, stream, false, false, charSet);
    });
}

ucstring stringlistSaveToStream(const std::vector<std::string>& working, MoxStream* outputStream,
                                StringLineEndingType lineEndingType)
{
    // Tested before the stream pointer, so an empty list succeeds even with a null stream.
    if (working.empty())
        return ucstring();
    if (!outputStream)
        return u8text("Output is NULL.");
    try {
        return writeLines(working, outputStream, lineEndingType,
                          [outputStream](const std::string& line, StringLineEndingType ending) {
                              outputStream->writeLine(line, ending);
                          });
    } catch (...) {
        return u8text("Error Writing Lines to the Stream.");
    }
}

ucstring stringlistSaveToStream(const ucstringlist& working, MoxStream* outputStream,
                                StringLineEndingType lineEndingType, short charSet, bool includeByteOrderMark)
{
    if (working.empty())
        return ucstring();
    if (!outputStream)
        return u8text("Output is NULL.");
    try {
        // Any other charSet gets no mark, even when one is asked for. The mark goes in at the
        // current position, ahead of the first line.
        if (includeByteOrderMark && (charSet == kCharSetUTF8 || charSet == kCharSetUTF16)) {
            static const std::uint8_t kUTF8Mark[] = {0xEF, 0xBB, 0xBF};
            static const std::uint8_t kUTF16Mark[] = {0xFE, 0xFF};
            const bool utf8 = charSet == kCharSetUTF8;
            const int length = utf8 ? 3 : 2;
            // A partial write counts as failure too, and no line is written after it.
            if (outputStream->writeBytes(utf8 ? kUTF8Mark : kUTF16Mark, length) != length)
                return u8text("Error Writing out Byte Order Mark: ") + outputStream->errorString();
        }
        return writeLines(working, outputStream, lineEndingType,
                          [outputStream, charSet](const ucstring& line, StringLineEndingType ending) {
                              outputStream->writeLine(line, ending, charSet);
                          });
    } catch (...) {
        return u8text("Error Writing Lines to the Stream.");
    }
}

ucstring stringlistSaveToFile(const std::vector<std::string>& working, const MoxFileRef& fileRef,
                              StringLineEndingType lineEndingType)
{
    // Covers what saveFile does outside its own try blocks, such as building the path text and
    // copying the file reference.
    try {
        return saveFile(fileRef,
                        [&](MoxFileStream* stream) { return stringlistSaveToStream(working, stream, lineEndingType); });
    } catch (...) {
        return u8text("Error Saving to File Stream for ") + pathText(fileRef);
    }
}

ucstring stringlistSaveToFile(const ucstringlist& working, const MoxFileRef& fileRef,
                              StringLineEndingType lineEndingType, short charSet, bool includeByteOrderMark)
{
    try {
        return saveFile(fileRef, [&](MoxFileStream* stream) {
            return stringlistSaveToStream(working, stream, lineEndingType, charSet, includeByteOrderMark);
        });
    } catch (...) {
        return u8text("Error Saving to File Stream for ") + pathText(fileRef);
    }
}
