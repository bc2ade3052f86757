// Host values and host texts into the plug-in's own types: a host value of any
// native type becomes a MoxVariable of the matching type, and host texts
// convert to and from ucstring and string lists.
#pragma once

#include <cstddef>
#include <memory>

#include "fmx/fmx.h"
#include "text/MoxDateTime.h"
#include "text/MoxVariable.h"
#include "text/ucstring.h"

// Reads host values through one reusable text buffer, so that converting many
// parameters does not allocate each time. Host errors arrive as std::bad_alloc
// or std::exception and are left to the caller.
class PluginParameter {
public:
    PluginParameter();
    PluginParameter(const PluginParameter&) = delete;
    PluginParameter& operator=(const PluginParameter&) = delete;

    // Replaces the pointer; the old buffer is not freed.
    virtual void setBuffer(unsigned short* newValue);
    virtual unsigned short* buffer();
    virtual void setBufferSize(unsigned int newValue);
    virtual unsigned int bufferSize() const;
    virtual ~PluginParameter();

    // Clears *var, name included, and sets it from the host value: text and
    // container as text, a number that is whole and fits 64 bits as an exact
    // integer, any other number as the nearest double, boolean as integer, date,
    // time and timestamp as such; invalid values and empty dates, times and
    // timestamps leave it without a type. A null var does nothing.
    virtual void extract(const fmx::Data& data, MoxVariable* var);

    // The whole host text, U+0000 units included. The buffer grows in steps of
    // 256 units and never shrinks; when it cannot be had the text is empty and
    // the capacity goes back to 0, so the next text tries again.
    ucstring extractText(const fmx::Text& text);

    // A host date-time as MoxDateTime; a part out of range takes the current
    // local time's part. A time lies on 1 January of the current year.
    MoxDateTime extractDate(const fmx::DateTime& date);
    MoxDateTime extractTime(const fmx::DateTime& time);
    MoxDateTime extractTimestamp(const fmx::DateTime& timestamp);

private:
    unsigned short* _buffer;
    unsigned int _bufferSize;
    // The host text a number's digits are read through, made at the first
    // number and kept for the next.
    std::unique_ptr<fmx::TextAutoPtr> _digits;
};

// The whole host text, with a buffer of its own; empty when none can be had.
// The buffer comes from the allocator of setTextBufferAllocator (PluginSeams.h).
ucstring ucstringFromFMXText(const fmx::Text& text);
// Stores the text into the host text; an empty text leaves it as it was.
void ucstringToFMXText(const ucstring& text, fmx::TextAutoPtr& outText);
// The items joined by CR, stored as ucstringToFMXText does.
void ucstringlistToFMXText(const ucstringlist& list, fmx::TextAutoPtr& outText);
