// The calculation evaluator: a lexer and a recursive-descent parser that build
// a small tree, then one walk that evaluates it. The whole calculation is
// parsed before anything runs, as the host does, so a syntax error late in the
// text never lets a plug-in function earlier in it run (and change data).
#include "CalcEvaluator.h"

#include "CalcCalendar.h"
#include "CalcText.h"

#include <cmath>
#include <cstdlib>

#include <exception>
#include <memory>
#include <utility>

namespace moxhost {

namespace {

constexpr char16_t kPilcrow = u'\u00B6';
constexpr char16_t kReturn = u'\r';

// Thrown by fail to leave the parser or the evaluation from whatever depth; evaluate catches it
// and copies code and text into the result. It has no base class, so a handler for std::exception
// does not catch it.
struct CalcFailure {
    int32_t code;
    std::string text;
};

// pos is a zero-based index into the calculation in UTF-16 units, and the message counts from one,
// so pos 0 reads as "position 1". Being noreturn, a call may end a function or branch that would
// otherwise have to return a value.
[[noreturn]] void fail(int32_t code, std::string text, size_t pos)
{
    throw CalcFailure{code, std::move(text) + " (at position " + std::to_string(pos + 1) + ")"};
}

// ---------------------------------------------------------------- tokens

enum class Tok {
    End,
    Text,
    Number,
    Pilcrow,
    Amp,
    Semi,
    LParen,
    RParen,
    LBracket,
    RBracket,
    Equals,
    Minus,
    Name,
    FieldRef,
    // One character without a meaning of its own here, such as "+", "," or a lone "/". The lexer
    // lets it through and the parser words the error, because the right message depends on whether
    // an operand or an operator was due.
    Other
};

// An End token has no text, and its pos is the length of the source, so an error at the end points
// just past the last character: "1 &" is reported at position 4.
struct Token {
    Tok kind = Tok::End;
    size_t pos = 0;
    std::u16string text;  // literal value, canonical number, name, or the stray character
};

bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}
// Line breaks count as blanks, so a calculation may span lines. The blanks from U+00A0 up have to
// be listed because isNameStart accepts other characters from 0x80 up and would otherwise take
// them into names.
bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v' || c == u'\u00A0' ||
           c == u'\u2028' || c == u'\u2029' || c == u'\u3000';
}
// The host's own operator signs (≠ ≤ ≥ × ÷) are no name characters, so they
// are reported as operators this host does not support.
bool isOperatorSign(char16_t c)
{
    return c == u'\u2260' || c == u'\u2264' || c == u'\u2265' || c == u'\u00D7' || c == u'\u00F7';
}
// Characters from 0x80 up are accepted without a table of letters, and so are both halves of a
// surrogate pair. Having "$" here lets $name and $$name come out as a single Name token.
bool isNameStart(char16_t c)
{
    return isAsciiLetter(c) || c == u'_' || c == u'$' ||
           (c >= 0x80 && c != kPilcrow && !isSpace(c) && !isOperatorSign(c));
}
// Digits and the dot may continue a name but not begin one, so "a1.b" is one name while "1a" is
// rejected in lexNumber.
bool isNamePart(char16_t c)
{
    return isNameStart(c) || isDigit(c) || c == u'.';
}

// Canonical decimal text of a literal's digits: no leading zeros, no trailing
// fraction zeros.
std::string canonicalDecimal(std::u16string_view intPart, std::u16string_view fracPart)
{
    size_t i = 0;
    // Stops before the last digit, so "007" gives "7" and "000" gives "0". An empty part, as in
    // ".5", is filled with "0" below.
    while (i + 1 < intPart.size() && intPart[i] == u'0')
        ++i;
    std::string out;
    // The narrowing cast loses nothing, since lexNumber passes digits only.
    for (char16_t c : intPart.substr(i))
        out += static_cast<char>(c);
    if (out.empty())
        out = "0";
    size_t fracEnd = fracPart.size();
    while (fracEnd > 0 && fracPart[fracEnd - 1] == u'0')
        --fracEnd;
    // The dot is written only when a fraction digit is left: "2.50" gives "2.5" and "2.00" gives
    // "2".
    if (fracEnd > 0) {
        out += '.';
        for (char16_t c : fracPart.substr(0, fracEnd))
            out += static_cast<char>(c);
    }
    return out;
}

// Cuts the source into tokens on demand, with one token of lookahead. peek lexes once and keeps
// the token until next takes it, so a lexical error surfaces only when the parser gets to that
// place. The source is viewed, not copied, and must outlive the lexer; tokens own their text.
class Lexer {
public:
    explicit Lexer(std::u16string_view src) : src_(src) {}

    // The reference is to the lexer's own slot: next moves the text out of it and a later peek
    // overwrites it. Callers copy what they still need, such as the position, before they go on.
    const Token& peek()
    {
        if (!havePeek_) {
            peeked_ = lex();
            havePeek_ = true;
        }
        return peeked_;
    }
    Token next()
    {
        peek();
        havePeek_ = false;
        return std::move(peeked_);
    }

private:
    // Loops because blanks and comments may follow each other in any order. A lone "/" is left in
    // place and becomes an Other token.
    void skipBlanksAndComments()
    {
        for (;;) {
            while (at_ < src_.size() && isSpace(src_[at_]))
                ++at_;
            if (at_ + 1 < src_.size() && src_[at_] == u'/' && src_[at_ + 1] == u'/') {
                while (at_ < src_.size() && src_[at_] != u'\r' && src_[at_] != u'\n')
                    ++at_;
                continue;
            }
            if (at_ + 1 < src_.size() && src_[at_] == u'/' && src_[at_ + 1] == u'*') {
                size_t start = at_;
                size_t close = src_.find(u"*/", at_ + 2);
                if (close == std::u16string_view::npos)
                    fail(calcerror::CommentNotTerminated, "Comment is not terminated with \"*/\"", start);
                at_ = close + 2;
                continue;
            }
            return;
        }
    }

    Token lex()
    {
        skipBlanksAndComments();
        Token t;
        // Taken after the blanks are skipped, so that an error position names the token itself and
        // not the gap before it.
        t.pos = at_;
        if (at_ >= src_.size())
            return t;
        char16_t c = src_[at_];
        auto single = [&](Tok k) {
            ++at_;
            t.kind = k;
            return t;
        };
        switch (c) {
        case u'"': return lexText();
        case kPilcrow: return single(Tok::Pilcrow);
        case u'&': return single(Tok::Amp);
        case u';': return single(Tok::Semi);
        case u'(': return single(Tok::LParen);
        case u')': return single(Tok::RParen);
        case u'[': return single(Tok::LBracket);
        case u']': return single(Tok::RBracket);
        case u'=': return single(Tok::Equals);
        case u'-': return single(Tok::Minus);
        default: break;
        }
        // A dot starts a number only when a digit follows: ".5" is a number, while a lone "."
        // becomes an Other token.
        if (isDigit(c) || (c == u'.' && at_ + 1 < src_.size() && isDigit(src_[at_ + 1])))
            return lexNumber();
        if (isNameStart(c))
            return lexName();
        t.kind = Tok::Other;
        t.text.assign(1, c);
        ++at_;
        return t;
    }

    // Inside a literal a backslash makes the next ", \ or ¶ plain text; an
    // unescaped ¶ is a return. A backslash before anything else stays.
    Token lexText()
    {
        Token t;
        t.kind = Tok::Text;
        t.pos = at_;
        ++at_;
        for (;;) {
            if (at_ >= src_.size())
                fail(calcerror::TextNotTerminated, "Text constant must end with a quotation mark", t.pos);
            char16_t c = src_[at_++];
            if (c == u'"')
                return t;
            // A backslash as the last character fails the bounds test and is added as plain text;
            // the next round then reports the missing quotation mark.
            if (c == u'\\' && at_ < src_.size() && (src_[at_] == u'"' || src_[at_] == u'\\' || src_[at_] == kPilcrow)) {
                t.text += src_[at_++];
            } else if (c == kPilcrow) {
                t.text += kReturn;
            } else {
                t.text += c;
            }
        }
    }

    // Reads digits with an optional fraction and stores the canonical text, so "007.50" reaches
    // the parser as "7.5" and "5." as "5". A sign is not part of the token; parseUnary handles the
    // minus.
    Token lexNumber()
    {
        Token t;
        t.kind = Tok::Number;
        t.pos = at_;
        size_t intStart = at_;
        while (at_ < src_.size() && isDigit(src_[at_]))
            ++at_;
        std::u16string_view intPart = src_.substr(intStart, at_ - intStart);
        std::u16string_view fracPart;
        if (at_ < src_.size() && src_[at_] == u'.') {
            size_t fracStart = ++at_;
            while (at_ < src_.size() && isDigit(src_[at_]))
                ++at_;
            fracPart = src_.substr(fracStart, at_ - fracStart);
        }
        // Without this check "12abc" would split into a number and a name. It also stops "1.2.3"
        // at the second dot and "1e5" at the "e", since exponents are not read.
        if (at_ < src_.size() && (isNameStart(src_[at_]) || src_[at_] == u'.'))
            fail(calcerror::OperatorExpected,
                 "An operator is expected here: the number ends in \"" + utf8FromUtf16(src_.substr(at_, 1)) + "\"",
                 at_);
        std::string digits = canonicalDecimal(intPart, fracPart);
        t.text.assign(digits.begin(), digits.end());
        return t;
    }

    Token lexName()
    {
        Token t;
        t.kind = Tok::Name;
        t.pos = at_;
        size_t start = at_;
        ++at_;
        while (at_ < src_.size() && isNamePart(src_[at_]))
            ++at_;
        // A field reference Table::Field is one token.
        if (at_ + 2 < src_.size() && src_[at_] == u':' && src_[at_ + 1] == u':' && isNameStart(src_[at_ + 2])) {
            // Steps over both colons and the first character of the field name, which the
            // condition has already checked. With no name after the colons, as in "A::", the token
            // stays a plain name and the colons come out as Other tokens.
            at_ += 3;
            while (at_ < src_.size() && isNamePart(src_[at_]))
                ++at_;
            t.kind = Tok::FieldRef;
        }
        t.text.assign(src_.substr(start, at_ - start));
        return t;
    }

    std::u16string_view src_;
    size_t at_ = 0;
    Token peeked_;
    bool havePeek_ = false;
};

// ---------------------------------------------------------------- tree

enum class Builtin {
    TableNames,
    TableIDs,
    LayoutNames,
    LayoutIDs,
    FieldNames,
    FieldIDs,
    FieldType,
    ValueCount,
    Date,
    Time,
    Timestamp,
    GetAsDate,
    GetAsTime,
    GetAsTimestamp,
    GetAsNumber
};
enum class GetParam { FilePath, FileName, LayoutName, LayoutTableName, RecordID };

// args is the exact count: parseName passes it as both the minimum and the maximum. Let and Get
// are not in the table because their parameters are not plain expressions and have parsing methods
// of their own.
struct BuiltinInfo {
    const char* name;
    Builtin id;
    int args;
};
// The order of the entries does not matter, because equalsAscii compares whole names. An entry
// hides a plug-in function of the same name, since parseName searches this table before it asks
// the context. A new entry also needs a case in Evaluation::builtin, or its call yields a default
// value.
constexpr BuiltinInfo kBuiltins[] = {
    {"TableNames", Builtin::TableNames, 1},
    {"TableIDs", Builtin::TableIDs, 1},
    {"LayoutNames", Builtin::LayoutNames, 1},
    {"LayoutIDs", Builtin::LayoutIDs, 1},
    {"FieldNames", Builtin::FieldNames, 2},
    {"FieldIDs", Builtin::FieldIDs, 2},
    {"FieldType", Builtin::FieldType, 2},
    {"ValueCount", Builtin::ValueCount, 1},
    {"Date", Builtin::Date, 3},
    {"Time", Builtin::Time, 3},
    {"Timestamp", Builtin::Timestamp, 2},
    {"GetAsDate", Builtin::GetAsDate, 1},
    {"GetAsTime", Builtin::GetAsTime, 1},
    {"GetAsTimestamp", Builtin::GetAsTimestamp, 1},
    {"GetAsNumber", Builtin::GetAsNumber, 1},
};

struct GetInfo {
    const char* name;
    GetParam id;
};
constexpr GetInfo kGetParams[] = {
    {"FilePath", GetParam::FilePath},     {"FileName", GetParam::FileName},
    {"LayoutName", GetParam::LayoutName}, {"LayoutTableName", GetParam::LayoutTableName},
    {"RecordID", GetParam::RecordID},
};

// One step of the parsed calculation. kind decides which of the other members mean something; it
// starts as Value, so a literal needs only its value and position. A node owns its children, so
// the root owns the whole tree. pos is kept so that errors found during the evaluation can still
// point into the text.
struct Node {
    enum class Kind { Value, Concat, Negate, Variable, Builtin, Get, Plugin, Let, Field } kind = Kind::Value;
    size_t pos = 0;
    HostValue value;                        // Value
    std::u16string name;                    // Variable; Field: the table occurrence
    std::u16string field;                   // Field
    Builtin builtin = Builtin::ValueCount;  // Builtin
    GetParam get = GetParam::FileName;      // Get
    CalcFunctionInfo function;              // Plugin
    std::vector<std::u16string> letNames;   // Let: one per binding, children hold values then the body
    std::vector<std::unique_ptr<Node>> children;
};
using NodePtr = std::unique_ptr<Node>;

// Unit by unit, without a copy of b: every name parsed is held against
// every built-in's name.
bool equalsAscii(std::u16string_view a, const char* b)
{
    std::size_t i = 0;
    for (; b[i] != 0; ++i) {
        const char16_t unit = static_cast<char16_t>(b[i]);
        if (i >= a.size() || !calcNamesEqual(a.substr(i, 1), std::u16string_view(&unit, 1)))
            return false;
    }
    // A name that merely begins with b must not match: "GetAsDate" gets through the loop for "Get"
    // with i = 3 but has 9 units.
    return i == a.size();
}

// Matches $name and $$name alike. parseName accepts such a name without a binding, whereas another
// unbound name has to be a constant or a function.
bool isScriptVariable(std::u16string_view name)
{
    return !name.empty() && name[0] == u'$';
}

// Recursive descent by binding strength: parseConcat joins operands from parseUnary, which gets
// them from parsePrimary, and parentheses, arguments and Let lead back to parseConcat. Each of
// these leaves the lexer just behind what it parsed. Nothing is evaluated here, but names are
// resolved: scope_ holds the Let names visible at the current place, and the context is asked for
// functions. The first error throws and ends the parse, so one Parser serves one calculation.
class Parser {
public:
    Parser(std::u16string_view src, CalcContext& context) : lex_(src), context_(context) {}

    // A ")" left over at the top level has no partner, so it gets its own message before the
    // general ones. An empty calculation does not get this far: parseConcat fails with
    // UnexpectedEnd.
    NodePtr parseAll()
    {
        NodePtr root = parseConcat();
        const Token& t = lex_.peek();
        if (t.kind == Tok::RParen)
            fail(calcerror::UnbalancedParenthesis, "Unbalanced parenthesis: \")\" without \"(\"", t.pos);
        if (t.kind != Tok::End)
            unexpectedAfterOperand(t);
        return root;
    }

private:
    // Counts nesting while one construct is parsed. The parser's recursion passes through a guard
    // at a unary minus, a parenthesis or a name, which bounds the stack used here and in
    // Evaluation::eval, whose recursion follows the same nesting. When the constructor throws, the
    // destructor does not run and depth_ stays raised; that has no effect, because the failure
    // ends the parse.
    struct DepthGuard {
        explicit DepthGuard(Parser& p, size_t pos) : parser(p)
        {
            if (++parser.depth_ > CalcEvaluator::kMaxDepth)
                fail(calcerror::Generic,
                     "The calculation nests deeper than " + std::to_string(CalcEvaluator::kMaxDepth) + " levels", pos);
        }
        ~DepthGuard() { --parser.depth_; }
        Parser& parser;
    };

    // The comma has to be tested before the general Other case, which would take it too. A token
    // that could start an operand, such as the second number in "1 2", gets to the last message.
    [[noreturn]] void unexpectedAfterOperand(const Token& t)
    {
        if (t.kind == Tok::Other && t.text == u",")
            fail(calcerror::OperatorExpected,
                 "An operator is expected here: parameters are separated by \";\", "
                 "not \",\"",
                 t.pos);
        if (t.kind == Tok::Semi)
            fail(calcerror::OperatorExpected,
                 "An operator is expected here: \";\" only separates the "
                 "parameters of a function",
                 t.pos);
        if (t.kind == Tok::Other)
            fail(calcerror::Generic,
                 "The operator or character \"" + utf8FromUtf16(t.text) +
                     "\" is not supported by this host (only & joins values)",
                 t.pos);
        if (t.kind == Tok::Equals)
            fail(calcerror::Generic, "The operator \"=\" is not supported by this host (only & joins values)", t.pos);
        if (t.kind == Tok::Minus)
            fail(calcerror::Generic,
                 "The operator \"-\" between values is not supported by this host "
                 "(only & joins values)",
                 t.pos);
        fail(calcerror::OperatorExpected, "An operator (for example, +, -, *) is expected here", t.pos);
    }

    [[noreturn]] void operandExpected(const Token& t)
    {
        if (t.kind == Tok::End)
            fail(calcerror::UnexpectedEnd, "Unexpected end of calculation", t.pos);
        if (t.kind == Tok::Other)
            fail(calcerror::Generic, "The character \"" + utf8FromUtf16(t.text) + "\" is not supported by this host",
                 t.pos);
        fail(calcerror::OperandExpected, "Number, text constant, field name or \"(\" expected", t.pos);
    }

    // Takes the token whether it fits or not; a mismatch ends the parse, so there is nothing to
    // put back. The end of the text is tested first, so it is reported as UnexpectedEnd even when
    // a ")" was due.
    void expect(Tok kind, const char* what)
    {
        Token t = lex_.next();
        if (t.kind == kind)
            return;
        if (t.kind == Tok::End)
            fail(calcerror::UnexpectedEnd, std::string("Unexpected end of calculation: ") + what + " expected", t.pos);
        if (kind == Tok::RParen)
            fail(calcerror::UnbalancedParenthesis, "Unbalanced parenthesis: \")\" expected", t.pos);
        fail(calcerror::OperandExpected, std::string(what) + " expected", t.pos);
    }

    // A single operand is returned without a Concat node around it, which keeps its type: 5 stays
    // a number, while 5 & 6 becomes the text "56".
    NodePtr parseConcat()
    {
        NodePtr first = parseUnary();
        if (lex_.peek().kind != Tok::Amp)
            return first;
        // A chain of & stays flat, so thousands of joined pieces cost no depth.
        auto node = std::make_unique<Node>();
        node->kind = Node::Kind::Concat;
        node->pos = first->pos;
        node->children.push_back(std::move(first));
        while (lex_.peek().kind == Tok::Amp) {
            lex_.next();
            node->children.push_back(parseUnary());
        }
        return node;
    }

    // The minus binds tighter than &, so -1 & 2 negates the 1 and then joins. A chain such as
    // "--5" recurses here, which is why each minus takes a depth level.
    NodePtr parseUnary()
    {
        const Token& t = lex_.peek();
        if (t.kind != Tok::Minus)
            return parsePrimary();
        // Copied before next is called, since t refers to the lexer's slot, which parsing the
        // operand overwrites.
        size_t pos = t.pos;
        lex_.next();
        DepthGuard guard(*this, pos);
        auto node = std::make_unique<Node>();
        node->kind = Node::Kind::Negate;
        node->pos = pos;
        node->children.push_back(parseUnary());
        return node;
    }

    NodePtr parsePrimary()
    {
        // Taken by value, so the text can be moved into the node and stays valid while further
        // tokens are read.
        Token t = lex_.next();
        auto node = std::make_unique<Node>();
        node->pos = t.pos;
        switch (t.kind) {
        case Tok::Text: node->value = HostValue::makeText(std::move(t.text)); return node;
        case Tok::Number: node->value = HostValue::makeNumber(std::string(t.text.begin(), t.text.end())); return node;
        case Tok::Pilcrow: node->value = HostValue::makeText(std::u16string(1, kReturn)); return node;
        case Tok::LParen: {
            // Parentheses leave no node in the tree: the inner one is returned and the node made
            // above is dropped. They still need a depth level, because each pair recurses.
            DepthGuard guard(*this, t.pos);
            NodePtr inner = parseConcat();
            const Token& close = lex_.peek();
            if (close.kind != Tok::RParen) {
                // A ";" here means that a parenthesis was left open inside an argument list, as in
                // f((1; 2), so the missing ")" is named and not the separator.
                if (close.kind == Tok::End || close.kind == Tok::Semi)
                    fail(calcerror::UnbalancedParenthesis, "Unbalanced parenthesis: \")\" expected", close.pos);
                unexpectedAfterOperand(close);
            }
            lex_.next();
            return inner;
        }
        case Tok::FieldRef: {
            // The separator is certain to be found: the lexer makes a FieldRef only around "::",
            // and a colon cannot be part of a name.
            const size_t sep = t.text.find(u"::");
            node->kind = Node::Kind::Field;
            node->name = t.text.substr(0, sep);
            node->field = t.text.substr(sep + 2);
            return node;
        }
        case Tok::Name: return parseName(std::move(t));
        default: operandExpected(t);
        }
    }

    // The order of the tests decides which meaning of a name wins. Without a "(" a Let name or
    // $variable comes first and then True and False, so Let(True = 5; True) gives 5. With a "("
    // variables are passed over, so a Let variable called Date does not hide the function. After
    // that come Let, Get, the built-ins and last the plug-in functions.
    NodePtr parseName(Token t)
    {
        bool call = lex_.peek().kind == Tok::LParen;
        if (!call) {
            if (isBound(t.text) || isScriptVariable(t.text)) {
                auto node = std::make_unique<Node>();
                node->kind = Node::Kind::Variable;
                node->pos = t.pos;
                node->name = std::move(t.text);
                return node;
            }
            if (equalsAscii(t.text, "True") || equalsAscii(t.text, "False")) {
                auto node = std::make_unique<Node>();
                // kind stays at its default, Value. The constants are the numbers 1 and 0, not
                // Boolean values.
                node->pos = t.pos;
                node->value = HostValue::makeNumber(equalsAscii(t.text, "True") ? "1" : "0");
                return node;
            }
        }
        DepthGuard guard(*this, t.pos);
        if (equalsAscii(t.text, "Let"))
            return call ? parseLet(t.pos) : missingParenthesis(t);
        if (equalsAscii(t.text, "Get"))
            return call ? parseGet(t.pos) : missingParenthesis(t);
        for (const BuiltinInfo& b : kBuiltins) {
            if (!equalsAscii(t.text, b.name))
                continue;
            if (!call)
                return missingParenthesis(t);
            auto node = std::make_unique<Node>();
            node->kind = Node::Kind::Builtin;
            node->pos = t.pos;
            node->builtin = b.id;
            parseArguments(*node, b.name, b.args, b.args);
            return node;
        }
        // Looked up while parsing, so the argument limits are known before the arguments are read.
        // The description is kept in the node, and Evaluation::plugin hands it back to the context
        // for the call.
        std::optional<CalcFunctionInfo> fn = context_.findFunction(t.text);
        if (!fn) {
            if (!call)
                fail(calcerror::FieldMissing,
                     "\"" + utf8FromUtf16(t.text) + "\" is neither a Let variable nor a function this host knows",
                     t.pos);
            fail(calcerror::FunctionNotFound, "Function not found: \"" + utf8FromUtf16(t.text) + "\"", t.pos);
        }
        auto node = std::make_unique<Node>();
        node->kind = Node::Kind::Plugin;
        node->pos = t.pos;
        node->function = std::move(*fn);
        std::string label = utf8FromUtf16(node->function.name);
        // A plug-in function that can do without arguments may be written without parentheses.
        // parseArguments, which checks the count, is not called then, so the minimum is tested
        // separately.
        if (call) {
            parseArguments(*node, label.c_str(), node->function.minArgs, node->function.maxArgs);
        } else if (node->function.minArgs > 0) {
            fail(calcerror::TooFewParameters,
                 "Too few parameters in the function \"" + label + "\": at least " +
                     std::to_string(node->function.minArgs) + " expected",
                 t.pos);
        }
        return node;
    }

    // The return type is there only so that a call can stand in a conditional expression beside
    // parseLet and parseGet.
    [[noreturn]] NodePtr missingParenthesis(const Token& t)
    {
        fail(calcerror::OperandExpected, "\"(\" expected after the function \"" + utf8FromUtf16(t.text) + "\"", t.pos);
    }

    // f(a; b; ...) with its argument count checked against min..max (max -1:
    // no limit). "f()" passes no argument.
    void parseArguments(Node& node, const char* name, int minArgs, int maxArgs)
    {
        // Keeps the place of the "(" for the count errors. These are raised only after the list
        // has been read, so a syntax error inside an argument is reported before a wrong count.
        size_t open = lex_.next().pos;
        if (lex_.peek().kind != Tok::RParen) {
            for (;;) {
                node.children.push_back(parseConcat());
                if (lex_.peek().kind != Tok::Semi)
                    break;
                lex_.next();
            }
        }
        const Token& close = lex_.peek();
        if (close.kind != Tok::RParen) {
            if (close.kind == Tok::End)
                fail(calcerror::UnbalancedParenthesis, "Unbalanced parenthesis: \")\" expected", close.pos);
            unexpectedAfterOperand(close);
        }
        int count = static_cast<int>(node.children.size());
        if (count < minArgs)
            fail(calcerror::TooFewParameters,
                 std::string("Too few parameters in the function \"") + name + "\": " + std::to_string(count) +
                     " given, at least " + std::to_string(minArgs) + " expected",
                 open);
        if (maxArgs >= 0 && count > maxArgs)
            fail(calcerror::TooManyParameters,
                 std::string("Too many parameters in the function \"") + name + "\": " + std::to_string(count) +
                     " given, at most " + std::to_string(maxArgs) + " expected",
                 open);
        lex_.next();
    }

    // Get(Name): the parameter is a word, not an expression.
    NodePtr parseGet(size_t pos)
    {
        // Takes the "(" that parseName has only peeked at; parseLet and parseArguments begin in
        // the same way and must not be called without one.
        lex_.next();
        Token param = lex_.next();
        auto node = std::make_unique<Node>();
        node->kind = Node::Kind::Get;
        node->pos = pos;
        bool found = false;
        // The word is held against the table alone, so variables play no part: Get(x) is an
        // invalid parameter even where x is a Let name.
        if (param.kind == Tok::Name) {
            for (const GetInfo& g : kGetParams) {
                if (equalsAscii(param.text, g.name)) {
                    node->get = g.id;
                    found = true;
                }
            }
        }
        if (!found) {
            if (param.kind == Tok::End)
                fail(calcerror::UnexpectedEnd, "Unexpected end of calculation: a Get parameter expected", param.pos);
            fail(calcerror::InvalidGetParameter,
                 "This parameter is an invalid Get function parameter" +
                     (param.kind == Tok::Name ? ": \"" + utf8FromUtf16(param.text) + "\"" : std::string()),
                 param.pos);
        }
        // Tested ahead of expect, which would report the ";" as an unbalanced parenthesis.
        const Token& close = lex_.peek();
        if (close.kind == Tok::Semi)
            fail(calcerror::TooManyParameters, "Too many parameters in the function \"Get\"", close.pos);
        expect(Tok::RParen, "\")\"");
        return node;
    }

    // Let(name = value; result) or Let([n1 = v1; n2 = v2 ...]; result). Each
    // binding sees the ones before it; a name twice in one Let is an error.
    NodePtr parseLet(size_t pos)
    {
        lex_.next();
        auto node = std::make_unique<Node>();
        node->kind = Node::Kind::Let;
        node->pos = pos;
        // The names of this Let are pushed above the mark and cut off again at the end. They are
        // visible in later bindings and in the result, but not behind the closing parenthesis.
        size_t scopeMark = scope_.size();
        bool bracketed = lex_.peek().kind == Tok::LBracket;
        if (bracketed)
            lex_.next();
        for (;;) {
            // At least one binding is required: after "[" and after each ";" parseBinding insists
            // on a name, so "[]" and a ";" just before "]" fail there with NameMissing.
            parseBinding(*node);
            if (!bracketed)
                break;
            Token t = lex_.next();
            if (t.kind == Tok::RBracket)
                break;
            if (t.kind != Tok::Semi) {
                if (t.kind == Tok::End)
                    fail(calcerror::UnexpectedEnd, "Unexpected end of calculation: \"]\" expected", t.pos);
                fail(calcerror::OperandExpected, "\";\" or \"]\" expected in the variables of Let", t.pos);
            }
        }
        const Token& sep = lex_.peek();
        if (sep.kind != Tok::Semi) {
            if (sep.kind == Tok::RParen)
                fail(calcerror::TooFewParameters, "Too few parameters in the function \"Let\"", sep.pos);
            if (sep.kind == Tok::End)
                fail(calcerror::UnexpectedEnd, "Unexpected end of calculation: \";\" expected", sep.pos);
            unexpectedAfterOperand(sep);
        }
        lex_.next();
        // The result becomes the last child, so there is one child more than there are letNames.
        // Evaluation::eval relies on this layout.
        node->children.push_back(parseConcat());
        const Token& close = lex_.peek();
        if (close.kind == Tok::Semi)
            fail(calcerror::TooManyParameters, "Too many parameters in the function \"Let\"", close.pos);
        if (close.kind != Tok::RParen) {
            if (close.kind == Tok::End)
                fail(calcerror::UnbalancedParenthesis, "Unbalanced parenthesis: \")\" expected", close.pos);
            unexpectedAfterOperand(close);
        }
        lex_.next();
        scope_.resize(scopeMark);
        return node;
    }

    void parseBinding(Node& let)
    {
        Token name = lex_.next();
        if (name.kind != Tok::Name) {
            if (name.kind == Tok::End)
                fail(calcerror::UnexpectedEnd, "Unexpected end of calculation: a variable name expected", name.pos);
            fail(calcerror::NameMissing,
                 "Name (such as field name or layout name) is missing: a Let variable "
                 "name expected",
                 name.pos);
        }
        // Only the names of this same Let are compared. A nested Let may reuse an outer name and
        // hides it for as long as it lasts.
        for (const std::u16string& earlier : let.letNames) {
            if (calcNamesEqual(earlier, name.text))
                fail(calcerror::VariableDefinedTwice,
                     "This variable has already been defined in the Let function: \"" + utf8FromUtf16(name.text) + "\"",
                     name.pos);
        }
        expect(Tok::Equals, "\"=\"");
        // The value is parsed before the name enters scope_, so a binding does not see itself: in
        // Let(x = x; x) the x behind the sign refers to an outer x, if there is one.
        let.children.push_back(parseConcat());
        let.letNames.push_back(name.text);
        scope_.push_back(std::move(name.text));
    }

    // Tells only whether some enclosing Let binds the name. Which binding is meant is settled
    // during the evaluation, so the direction of this search does not matter.
    bool isBound(std::u16string_view name) const
    {
        for (const std::u16string& n : scope_)
            if (calcNamesEqual(n, name))
                return true;
        return false;
    }

    friend struct DepthGuard;
    Lexer lex_;
    CalcContext& context_;
    // The names in force at the current place, those of the outermost Let first. Evaluation::vars_
    // grows and shrinks in step with the same nesting, with the values added.
    std::vector<std::u16string> scope_;
    int depth_ = 0;
};

// ---------------------------------------------------------------- evaluation

std::u16string joinLines(const std::vector<std::u16string>& items)
{
    std::u16string out;
    for (size_t i = 0; i < items.size(); ++i) {
        // The return goes between items and not behind the last one, so a list of one item has no
        // return and an empty list gives an empty text.
        if (i)
            out += kReturn;
        out += items[i];
    }
    return out;
}

std::u16string decimalText(uint64_t n)
{
    std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

// Types without a case of their own, such as Boolean, are answered as "Text".
const char16_t* typeWord(ValueType t)
{
    switch (t) {
    case ValueType::Number: return u"Number";
    case ValueType::Date: return u"Date";
    case ValueType::Time: return u"Time";
    case ValueType::Timestamp: return u"Timestamp";
    case ValueType::Container: return u"Container";
    default: return u"Text";
    }
}

// FieldType's answer: storage, data type, index state and repetitions, as
// in "Standard Text Unindexed 1" or "StoredCalc Number Unindexed 1".
std::u16string fieldTypeText(const CalcField& f)
{
    std::u16string out;
    // Tested first, so a global field answers "Global" whatever its class is.
    if (f.global)
        out = u"Global";
    else if (f.fieldClass == CalcFieldClass::Summary)
        out = u"Summary";
    else if (f.fieldClass == CalcFieldClass::Calculated)
        out = u"StoredCalc";
    else
        out = u"Standard";
    out += u' ';
    out += typeWord(f.type);
    out += u" Unindexed 1";
    return out;
}

// Walks the tree of one calculation, children before parents. vars_ is a single stack of Let
// variables for the whole walk, and context_ supplies fields, lists, conversions and plug-in
// calls. A failure leaves by an exception with vars_ as it stands, so an instance must not be used
// again after one.
class Evaluation {
public:
    explicit Evaluation(CalcContext& context) : context_(context) {}

    HostValue eval(const Node& n)
    {
        switch (n.kind) {
        case Node::Kind::Value: return n.value;
        case Node::Kind::Concat: {
            // The pieces are evaluated from left to right, so plug-in calls among them run in
            // written order. Each value is turned into text before it is joined.
            std::u16string out;
            for (const NodePtr& c : n.children)
                out += calcValueAsText(eval(*c));
            return HostValue::makeText(std::move(out));
        }
        case Node::Kind::Negate: return negate(eval(*n.children[0]), n.pos);
        case Node::Kind::Variable:
            // Searched from the newest entry, so that the innermost Let wins: Let(a = 1; Let(a =
            // 2; a)) gives 2.
            for (auto it = vars_.rbegin(); it != vars_.rend(); ++it)
                if (calcNamesEqual(it->first, n.name))
                    return it->second;
            return HostValue::makeText(u"");  // a $variable never set reads as empty
        case Node::Kind::Get: return get(n.get);
        case Node::Kind::Field: {
            std::optional<HostValue> v = context_.fieldValue(n.name, n.field);
            if (!v)
                fail(calcerror::FieldMissing,
                     "The field \"" + utf8FromUtf16(n.name) + "::" + utf8FromUtf16(n.field) +
                         "\" is missing or there is no current record",
                     n.pos);
            return *v;
        }
        case Node::Kind::Builtin: return builtin(n);
        case Node::Kind::Plugin: return plugin(n);
        case Node::Kind::Let: {
            // Each value is worked out once and in order, even when the result does not use it, so
            // a plug-in call in a binding runs regardless. Its name is added only afterwards: in
            // Let([a = 2; b = a]; b) the second value finds a in vars_. Cutting back to the mark
            // brings the outer variables into force again.
            size_t mark = vars_.size();
            for (size_t i = 0; i < n.letNames.size(); ++i)
                vars_.emplace_back(n.letNames[i], eval(*n.children[i]));
            HostValue result = eval(*n.children.back());
            vars_.resize(mark);
            return result;
        }
        }
        return {};
    }

private:
    // Works on the decimal text and does no arithmetic, so no digits are lost to a floating-point
    // type. Booleans are turned into 1 or 0 first, but text is not converted: -"5" is an error.
    static HostValue negate(HostValue v, size_t pos)
    {
        if (v.type == ValueType::Boolean)
            v = HostValue::makeNumber(v.boolean ? "1" : "0");
        if (v.type != ValueType::Number)
            fail(calcerror::Generic, "A minus sign needs a number after it", pos);
        std::string& d = v.number.digits;
        // "0" and an empty number both give "0", so that no "-0" arises from them. Otherwise the
        // sign is switched: "5" gives "-5" and "-5" gives "5".
        if (d == "0" || d.empty())
            d = "0";
        else if (d[0] == '-')
            d.erase(0, 1);
        else
            d.insert(0, 1, '-');
        return v;
    }

    HostValue get(GetParam p)
    {
        switch (p) {
        case GetParam::FilePath: return HostValue::makeText(context_.filePath());
        case GetParam::FileName: return HostValue::makeText(context_.fileName());
        case GetParam::LayoutName: return HostValue::makeText(context_.layoutName());
        case GetParam::LayoutTableName: return HostValue::makeText(context_.layoutTableName());
        case GetParam::RecordID: {
            std::string s = std::to_string(context_.recordID());
            return HostValue::makeNumber(s);
        }
        }
        return {};
    }

    HostValue plugin(const Node& n)
    {
        std::vector<HostValue> args;
        args.reserve(n.children.size());
        // All arguments are evaluated, from left to right, before the call, so an error in one of
        // them keeps the function from running.
        for (const NodePtr& c : n.children)
            args.push_back(eval(*c));
        HostValue result;
        std::string errorText;
        int32_t code = context_.callFunction(n.function, args, result, errorText);
        // The code from the call becomes the error code of the whole calculation, and result is
        // dropped. Text supplied with the error is appended to the message.
        if (code != 0) {
            std::string text =
                "The function \"" + utf8FromUtf16(n.function.name) + "\" failed with error " + std::to_string(code);
            if (!errorText.empty())
                text += ": " + errorText;
            fail(code, text, n.pos);
        }
        return result;
    }

    // i must be below the number of children. parseArguments has held the count against kBuiltins,
    // so the callers index without a test of their own.
    std::u16string argText(const Node& n, size_t i) { return calcValueAsText(eval(*n.children[i])); }

    // The value as `type` by the host's conversion; an invalid value when it
    // cannot be read so (the host's "?").
    HostValue converted(const HostValue& v, ValueType type)
    {
        // A value that already has the type goes back unchanged, without asking the context.
        if (v.type == type)
            return v;
        if (std::optional<HostValue> c = context_.convert(v, type))
            return *c;
        return HostValue();
    }

    // A number without digits counts as 0. The result is a double, so digits beyond its precision
    // are lost here, whereas GetAsNumber passes the converted value on as it is.
    double argNumber(const Node& n, size_t i)
    {
        const HostValue v = converted(eval(*n.children[i]), ValueType::Number);
        return v.number.digits.empty() ? 0.0 : std::strtod(v.number.digits.c_str(), nullptr);
    }

    static constexpr int64_t kMicrosPerDay = 86400LL * 1000000LL;

    // Date(month; day; year), with the host's carry of months and days; a
    // year outside 1 to 4000 gives an invalid (empty) value.
    HostValue makeDate(const Node& n)
    {
        const double month = argNumber(n, 0), day = argNumber(n, 1), year = argNumber(n, 2);
        HostValue v;
        // The limits are tested before the casts below, because casting a double that does not fit
        // int64_t is undefined. They also keep the year within the int of Date: 1e8 days are about
        // 274,000 years.
        if (!std::isfinite(month) || !std::isfinite(day) || !std::isfinite(year) || std::fabs(month) > 1e6 ||
            std::fabs(day) > 1e8 || year < 1 || year > 4000)
            return v;
        // The casts cut fractions off toward zero, so month 2.9 counts as 2. Date(2; 30; 2024)
        // comes back as 1 March 2024.
        const Date d =
            normalizedDate(static_cast<int64_t>(month), static_cast<int64_t>(day), static_cast<int64_t>(year));
        // Tested again because the carry can leave the range: Date(1; 0; 1) lands on 31 December
        // of year 0 and gives the empty value.
        if (d.year < 1 || d.year > 4000)
            return v;
        v.type = ValueType::Date;
        v.date = d;
        return v;
    }

    // Time(hours; minutes; seconds): a duration, which may pass 24 hours.
    HostValue makeTime(const Node& n)
    {
        const double seconds = argNumber(n, 0) * 3600.0 + argNumber(n, 1) * 60.0 + argNumber(n, 2);
        HostValue v;
        // The limit of 1e12 seconds keeps the result within 1e18 microseconds, which fits int64_t.
        // Time(25; 30; 0) makes 91800 seconds and stays at 25 and a half hours.
        if (!std::isfinite(seconds) || std::fabs(seconds) > 1e12)
            return v;
        v.type = ValueType::Time;
        v.time.microseconds = std::llround(seconds * 1e6);
        return v;
    }

    // Timestamp(date; time): whole days of the time carry into the date.
    HostValue makeTimestamp(const Node& n)
    {
        const HostValue date = converted(eval(*n.children[0]), ValueType::Date);
        const HostValue time = converted(eval(*n.children[1]), ValueType::Time);
        HostValue v;
        // Year 0 is taken as the mark of a date that could not be converted; makeDate gives no
        // year below 1.
        if (date.date.year == 0)
            return v;
        int64_t micros = time.time.microseconds;
        int64_t days = daysFromCivil(date.date.year, date.date.month, date.date.day);
        // Rounds down for negative times: -1 microsecond goes back one day and leaves 86399999999
        // in that day, while 25 hours add one day and leave one hour. days has to be settled
        // before micros is reduced, because both steps start from the full value.
        days += micros >= 0 ? micros / kMicrosPerDay : -((kMicrosPerDay - 1 - micros) / kMicrosPerDay);
        micros -=
            (micros >= 0 ? micros / kMicrosPerDay : -((kMicrosPerDay - 1 - micros) / kMicrosPerDay)) * kMicrosPerDay;
        const Date d = civilFromDays(days);
        // The carry can leave the range here too: 31 December 4000 with a time of 24 hours falls
        // in the year 4001 and gives the empty value.
        if (d.year < 1 || d.year > 4000)
            return v;
        v.type = ValueType::Timestamp;
        v.date = d;
        v.time.microseconds = micros;
        return v;
    }

    // The functions for names and for IDs share their cases, since they walk the same list and
    // differ only in what they take from each item. When the context returns no list, the answer
    // is an empty text and not an error.
    HostValue builtin(const Node& n)
    {
        switch (n.builtin) {
        case Builtin::ValueCount: return HostValue::makeNumber(std::to_string(calcValueCount(argText(n, 0))));
        case Builtin::Date: return makeDate(n);
        case Builtin::Time: return makeTime(n);
        case Builtin::Timestamp: return makeTimestamp(n);
        case Builtin::GetAsDate: return converted(eval(*n.children[0]), ValueType::Date);
        case Builtin::GetAsTime: return converted(eval(*n.children[0]), ValueType::Time);
        case Builtin::GetAsTimestamp: return converted(eval(*n.children[0]), ValueType::Timestamp);
        case Builtin::GetAsNumber: return converted(eval(*n.children[0]), ValueType::Number);
        case Builtin::TableNames:
        case Builtin::TableIDs: {
            std::u16string file = argText(n, 0);
            std::vector<std::u16string> items;
            if (auto tos = context_.tableOccurrences(file))
                for (const CalcTableOccurrence& to : *tos)
                    items.push_back(n.builtin == Builtin::TableNames ? to.name : decimalText(to.id));
            return HostValue::makeText(joinLines(items));
        }
        case Builtin::LayoutNames:
        case Builtin::LayoutIDs: {
            std::u16string file = argText(n, 0);
            std::vector<std::u16string> items;
            if (auto layouts = context_.layouts(file))
                for (const CalcLayout& l : *layouts)
                    items.push_back(n.builtin == Builtin::LayoutNames ? l.name : decimalText(l.id));
            return HostValue::makeText(joinLines(items));
        }
        case Builtin::FieldNames:
        case Builtin::FieldIDs: {
            // Fetched in separate statements so that the file is evaluated before the name; inside
            // a single call the order of the two would be unspecified.
            std::u16string file = argText(n, 0);
            std::u16string name = argText(n, 1);
            return HostValue::makeText(joinLines(fieldList(file, name, n.builtin == Builtin::FieldIDs)));
        }
        case Builtin::FieldType: {
            std::u16string file = argText(n, 0);
            std::u16string name = argText(n, 1);
            return HostValue::makeText(fieldType(file, name));
        }
        }
        return {};
    }

    // Returns a copy of the first match, so the caller does not depend on how long the context's
    // list lives.
    std::optional<CalcTableOccurrence> findTO(std::u16string_view file, std::u16string_view name)
    {
        if (auto tos = context_.tableOccurrences(file))
            for (const CalcTableOccurrence& to : *tos)
                if (calcNamesEqual(to.name, name))
                    return to;
        return std::nullopt;
    }

    std::optional<CalcField> findField(std::u16string_view file, const CalcTableOccurrence& to,
                                       std::u16string_view name)
    {
        // The context is asked with the occurrence's own name as findTO found it, not with the
        // spelling used in the calculation.
        if (auto fields = context_.fields(file, to.name))
            for (const CalcField& f : *fields)
                if (calcNamesEqual(f.name, name))
                    return f;
        return std::nullopt;
    }

    // FieldNames/FieldIDs: a layout of that name wins over a table occurrence
    // of that name. A layout lists its fields as placed, related ones as
    // "TO::Field" (IDs "TOID::FieldID"); fields that no longer exist are left out.
    std::vector<std::u16string> fieldList(std::u16string_view file, std::u16string_view name, bool ids)
    {
        std::vector<std::u16string> out;
        if (auto layouts = context_.layouts(file)) {
            for (const CalcLayout& layout : *layouts) {
                if (!calcNamesEqual(layout.name, name))
                    continue;
                // Stays empty when the layout's table occurrence is not found. Fields placed
                // without a "TO::" prefix are then left out below, while qualified ones are still
                // listed and count as related.
                std::optional<CalcTableOccurrence> own = findTO(file, layout.tableOccurrence);
                for (const std::u16string& placed : layout.fields) {
                    size_t sep = placed.find(u"::");
                    std::optional<CalcTableOccurrence> to =
                        sep == std::u16string::npos ? own : findTO(file, std::u16string_view(placed).substr(0, sep));
                    if (!to)
                        continue;
                    std::u16string_view fieldName = sep == std::u16string::npos
                                                        ? std::u16string_view(placed)
                                                        : std::u16string_view(placed).substr(sep + 2);
                    std::optional<CalcField> f = findField(file, *to, fieldName);
                    if (!f)
                        continue;
                    // Decided by the occurrence that was found, not by how the field was written:
                    // one placed as "TO::Field" on a layout of that same TO is listed without the
                    // prefix. With occurrence ID 7 and field ID 3, a related field gives "7::3"
                    // and an own field "3".
                    bool related = !own || !calcNamesEqual(own->name, to->name);
                    if (ids)
                        out.push_back(related ? decimalText(to->id) + u"::" + decimalText(f->id) : decimalText(f->id));
                    else
                        out.push_back(related ? to->name + u"::" + f->name : f->name);
                }
                // Returns even when nothing was collected, so a layout without usable fields is
                // not looked up again as a table occurrence. Only the first layout of that name is
                // used.
                return out;
            }
        }
        if (std::optional<CalcTableOccurrence> to = findTO(file, name)) {
            if (auto fields = context_.fields(file, to->name))
                for (const CalcField& f : *fields)
                    out.push_back(ids ? decimalText(f.id) : f.name);
        }
        return out;
    }

    // FieldType(file; "TO::Field"), or an unqualified name in the current
    // layout's table occurrence. An unknown field gives "".
    std::u16string fieldType(std::u16string_view file, std::u16string_view name)
    {
        size_t sep = name.find(u"::");
        std::u16string toName;
        std::u16string_view fieldName = name;
        // Without a "::" the answer depends on the current layout, and its occurrence is searched
        // for in the given file.
        if (sep == std::u16string_view::npos) {
            toName = context_.layoutTableName();
        } else {
            toName.assign(name.substr(0, sep));
            fieldName = name.substr(sep + 2);
        }
        std::optional<CalcTableOccurrence> to = findTO(file, toName);
        if (!to)
            return {};
        std::optional<CalcField> f = findField(file, *to, fieldName);
        return f ? fieldTypeText(*f) : std::u16string();
    }

    CalcContext& context_;
    // Let variables with their values, innermost last. A name may occur more than once, and
    // lookups take the newest.
    std::vector<std::pair<std::u16string, HostValue>> vars_;
};

}  // namespace

// Parses the text into a tree and then walks it. Parser only views the calculation while it works;
// the tree holds its own copies, so the evaluation no longer needs the parser. Failures in either
// step are turned into an error code and message, with a default value in place of a result.
CalcResult CalcEvaluator::evaluate(std::u16string_view calculation)
{
    CalcResult result;
    try {
        Parser parser(calculation, context_);
        NodePtr root = parser.parseAll();
        Evaluation evaluation(context_);
        result.value = evaluation.eval(*root);
    } catch (const CalcFailure& f) {
        result.error = f.code;
        result.errorText = f.text;
        result.value = HostValue();
    } catch (const std::exception& e) {
        // Takes what did not come from fail, such as std::bad_alloc or a standard exception thrown
        // in the context. There is no position to report for these.
        result.error = calcerror::Generic;
        result.errorText = std::string("Generic calculation error: ") + e.what();
        result.value = HostValue();
    } catch (...) {
        // Exceptions of other types are turned into the same generic error, so that they do not
        // pass on to the caller.
        result.error = calcerror::Generic;
        result.errorText = "Generic calculation error";
        result.value = HostValue();
    }
    return result;
}

}  // namespace moxhost
