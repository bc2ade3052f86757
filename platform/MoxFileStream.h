// MoxFileStream: the MoxStream over one file (macOS: one fork of it, the data
// fork unless asked otherwise). With a buffer, the reading modes serve bytes
// from a window of the file around the position, and write mode collects
// written bytes until the buffer is full, the stream moves or it is detached.
// The open file itself is the form's (MoxFileStream_form.h holds it): a fork
// number on macOS, the runtime's file stream on Windows.
#pragma once

#include <cstdint>

#include "MoxFileRef.h"
#include "MoxStream.h"

enum MoxFileStreamMode : int { MoxFileStreamModeRead = 0, MoxFileStreamModeWrite = 1, MoxFileStreamModeReadWrite = 2 };

#include "MoxFileStream_form.h"

class MoxFileStream final : public MoxStream, public MoxFileStreamForm {
public:
    // newBufferSize in bytes; 0 for no buffer.
    explicit MoxFileStream(int newBufferSize);
    ~MoxFileStream() override;

    bool resize(std::int64_t newSize, MoxStreamDirection direction) override;
    bool reposition(std::int64_t newPosition, MoxStreamDirection direction) override;
    int readBytes(std::uint8_t* outBytes, int count) override;
    int peekBytes(std::uint8_t* outBytes, int count) override;
    int writeBytes(const std::uint8_t* bytes, int count) override;

    // Accessors: plain stores, except buffer, which allocates on first use and,
    // in the reading modes, loads the window holding the position.
    virtual MoxFileRef& mutablePath();
    virtual const MoxFileRef& path() const;
    virtual void setBufferIsDirty(bool newValue);
    virtual bool bufferIsDirty() const;
    virtual void setBufferPosition(int newValue);
    virtual int bufferPosition() const;
    virtual void setBufferActualDataSize(int newValue);
    virtual int bufferActualDataSize() const;
    virtual void setBufferStartFilePosition(std::int64_t newValue);
    virtual std::int64_t bufferStartFilePosition() const;
    virtual void setBufferEndFilePosition(std::int64_t newValue);
    virtual std::int64_t bufferEndFilePosition() const;
    virtual void setMode(MoxFileStreamMode newValue);
    virtual MoxFileStreamMode mode() const;
    virtual void setAttached(bool newValue);
    virtual bool attached() const;
    virtual void setBufferSize(int newValue);
    virtual int bufferSize() const;
    // Replaces the pointer and frees nothing.
    virtual void setBuffer(std::uint8_t* newValue);
    virtual std::uint8_t* buffer();

    // Ends an earlier attachment, then opens the file (created first unless
    // the mode is read). The fork name is macOS-only: null or
    // "MoxFileStreamDataFork" for the data fork, "MoxFileStreamResourceFork"
    // for the resource fork, else a named fork (first 255 units).
    bool attachToFile(const MoxFileRef& newPath, MoxFileStreamMode newMode, const ucstring* newForkName);
    // Writes out, closes and resets; a later attach works without a buffer.
    void detachFromFile();
    // Hands collected (write mode) or dirty (read/write mode) bytes to the file.
    void flushWriteBuffer();

    // Primitives on the open file: no buffer, and the stream's position and
    // size stay as they are. The file keeps an offset of its own.
    std::int64_t fileSize();
    std::int64_t filePosition();
    bool repositionFile(std::int64_t newFilePosition, MoxStreamDirection direction);
    int readFileBytes(std::uint8_t* outBytes, int count);
    int writeFileBytes(const std::uint8_t* bytes, int count);

protected:
    int bufferedReadRun(const std::uint8_t** outBytes) override;
    void skipBufferedReadRun(int count) override;

private:
    // ---- each form defines these (mac/MoxFileStream_mac.cpp, win/MoxFileStream_win.cpp)
    // Each failure answers false with the form's own text in *error.
    //
    // Opens the file for the mode and gives its length; nothing stays open on
    // failure. macOS: the named fork (as attachToFile takes the name), with
    // the mode's permission; Windows: as an existing file with the mode's
    // access and sharing, the fork name unused.
    bool formOpen(const MoxFileRef& file, MoxFileStreamMode mode, const ucstring* forkName, std::int64_t* outLength,
                  ucstring* error);
    void formClose();
    bool formIsOpen() const;
    // The text of a primitive called while nothing is open.
    static ucstring formNotOpenText();
    bool formLength(std::int64_t* outLength, ucstring* error);
    bool formOffset(std::int64_t* outOffset, ucstring* error);
    // To an offset from the start, or back from the end (offset <= 0).
    bool formSeek(std::int64_t offset, bool fromEnd, ucstring* error);
    bool formRead(std::uint8_t* outBytes, int count, int* outRead, ucstring* error);
    bool formWrite(const std::uint8_t* bytes, int count, int* outWritten, ucstring* error);
    // An offset past the new end moves to it.
    bool formSetLength(std::int64_t length, ucstring* error);

    bool readingMode() const;
    // Checks shared by the primitives: attached, and the file open.
    bool fileReady();
    // Loads the window that starts at the multiple of the buffer size at or
    // below the file offset; false (and no window) on failure.
    bool loadWindowAt(std::int64_t target);
    void releaseBuffer();
    // Closes the file and clears every field but the buffer size.
    void resetState();

    MoxFileRef _path;
    bool _bufferIsDirty = false;
    int _bufferPosition = 0;
    int _bufferActualDataSize = 0;
    std::int64_t _bufferStartFilePosition = 0;
    std::int64_t _bufferEndFilePosition = 0;
    MoxFileStreamMode _mode = MoxFileStreamModeRead;
    bool _attached = false;
    int _bufferSize = 0;
    std::uint8_t* _buffer = nullptr;
};
