// The test host's own value model: what a FileMaker value is inside the host,
// independent of the plug-in interface that wraps it (fmx/) and of SQLite.
// Shared by the value layer, the hosted-file model and the calculation evaluator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace moxhost {

enum class ValueType { Empty, Text, Number, Date, Time, Timestamp, Container, Boolean };

// A decimal number as canonical text: optional '-', digits, optional '.' and
// digits, no exponent, no trailing fraction zeros ("0", "-12", "3.25").
// Text keeps integers exact far beyond 18 digits.
struct Decimal {
    std::string digits = "0";
};

struct Date {
    int year = 0, month = 0, day = 0;
};  // proleptic Gregorian
struct Time {
    int64_t microseconds = 0;
};  // since midnight, may exceed a day
struct Timestamp {
    Date date;
    Time time;
};

struct Container {
    std::string name;            // file name shown for the container
    std::vector<uint8_t> bytes;  // the data stream
};

struct HostValue {
    ValueType type = ValueType::Empty;
    std::u16string text;   // Text
    Decimal number;        // Number (Boolean as 0/1 too)
    Date date;             // Date, Timestamp
    Time time;             // Time, Timestamp
    Container container;   // Container
    bool boolean = false;  // Boolean

    static HostValue makeText(std::u16string t)
    {
        HostValue v;
        v.type = ValueType::Text;
        v.text = std::move(t);
        return v;
    }
    static HostValue makeNumber(std::string decimal)
    {
        HostValue v;
        v.type = ValueType::Number;
        v.number.digits = std::move(decimal);
        return v;
    }
};

using HostRow = std::vector<HostValue>;
using HostRows = std::vector<HostRow>;

}  // namespace moxhost
