// MoxVariable: a named value of one of eleven kinds, the one value type of the
// whole system. Every value slot exists at once and `type` says which one
// counts; every conversion (text, integer, boolean, lines, date-time) is defined
// for every type, so callers never need to check the type first.
#pragma once

#include <cstdint>
#include <string>

#include "text/MoxDateTime.h"
#include "text/MoxVariableArray.h"
#include "text/ucstring.h"

enum MoxVariableType : int32_t {
    MoxVariableTypeNone = 0,
    MoxVariableTypeString = 1,
    MoxVariableTypeInteger = 2,
    MoxVariableTypeFloat = 3,
    MoxVariableTypeFloatString = 4,
    MoxVariableTypeArray = 5,
    MoxVariableTypeList = 6,
    MoxVariableTypeDate = 7,
    MoxVariableTypeTime = 8,
    MoxVariableTypeTimestamp = 9,
    MoxVariableTypePointer = 10,
};

// The exact text of a floating-point value: integral values within +-2^53 as
// integers, values beyond in the shortest exponent form, any other as the
// shortest text that reads back to the same value.
std::string stringFromDoubleExact(double value);

class MoxVariable {
public:
    MoxVariable();
    MoxVariable(const MoxVariable& other);
    MoxVariable& operator=(const MoxVariable& other);

    virtual ucstring& mutableName();
    virtual const ucstring& name() const;
    virtual ucstring& mutableNameUppercase();
    virtual const ucstring& nameUppercase() const;
    virtual ucstring& mutableStringValue();
    virtual const ucstring& stringValue() const;
    virtual void _setIntegerValue(int64_t newValue);
    virtual int64_t integerValue() const;
    virtual void _setFloatValue(double newValue);
    virtual double floatValue() const;
    virtual ucstringlist& mutableListValue();
    virtual const ucstringlist& listValue() const;
    virtual MoxDateTime& mutableTimestampValue();
    virtual const MoxDateTime& timestampValue() const;
    virtual void setType(MoxVariableType newValue);
    virtual MoxVariableType type() const;
    virtual MoxVariableArray& mutableArrayValue();
    virtual const MoxVariableArray& arrayValue() const;
    virtual ~MoxVariable();

    // Type none and all slots emptied, the date-time slot excepted.
    void clear(bool clearName);
    void setName(const ucstring& newValue);
    void copyFromVariable(const MoxVariable& newVariable);

    void setStringValue(const ucstring& newValue);
    // The same, taking the text over instead of copying it.
    void setStringValue(ucstring&& newValue);
    void setIntegerValue(int64_t newValue);
    void setFloatValue(double newValue);
    void setFloatStringValue(const ucstring& newValue);
    void setArrayValue(const MoxVariableArray& newValue);
    void setListValue(const ucstringlist& newValue);
    void setDateValue(const MoxDateTime& newValue);
    void setTimeValue(const MoxDateTime& newValue);
    void setTimestampValue(const MoxDateTime& newValue);
    void setPointerValue(void* newValue);
    // The integer slot read as a pointer, whatever the type.
    void* pointerValue() const;

    bool empty() const;
    ucstring variableAsString() const;
    int64_t variableAsInteger() const;
    bool variableAsBoolean() const;
    void copyVariableToList(ucstringlist* outResult) const;
    void copyVariableToTimestamp(MoxDateTime* outResult) const;

private:
    ucstring _name;
    ucstring _nameUppercase;
    ucstring _stringValue;
    int64_t _integerValue;
    double _floatValue;
    ucstringlist _listValue;
    MoxDateTime _timestampValue;
    MoxVariableType _type;
    MoxVariableArray _arrayValue;
};
