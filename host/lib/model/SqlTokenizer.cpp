/*
 * Cuts statement text into tokens in one pass from left to right. The tokens lie end to end
 * without gaps, so after a successful run their texts joined together give the statement back.
 * tokenizeSql chooses a branch from the next one or two characters and leaves quoted content to
 * readQuoted. leadingWord repeats the skipping of blanks and comments in its own loop, so a change
 * to that part must be made in both. sqlStringLiteral and sqlQuotedName go the other way and write
 * text that readQuoted reads back unchanged.
 */
#include "SqlTokenizer.h"

#include "HostText.h"

namespace moxhost::model {

namespace {

// Every unit from 0x80 up counts as a letter, so accented letters and both halves of a surrogate
// pair stay in one word. A no-break space does too, because isSpace knows only the ASCII blanks.
bool isWordStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c >= 0x80;
}
// Digits and $ may continue a word but not start one: a1$ is one Word, while 1a splits into the
// Number 1 and the Word a.
bool isWordPart(char16_t c)
{
    return isWordStart(c) || (c >= u'0' && c <= u'9') || c == u'$';
}
bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}
bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
}

// Reads a literal or name closed by `quote`, where a doubled quote stands for one.
bool readQuoted(std::u16string_view sql, size_t& i, char16_t quote, std::u16string& value)
{
    // i comes in on the opening quote and leaves just past the closing one. When the text runs out
    // first, value keeps the partial content and the caller must drop it.
    ++i;
    while (i < sql.size()) {
        if (sql[i] == quote) {
            // A quote closes the literal unless the same quote follows: 'it''s' gives it's, and ''
            // gives an empty value.
            if (i + 1 < sql.size() && sql[i + 1] == quote) {
                value += quote;
                i += 2;
                continue;
            }
            ++i;
            return true;
        }
        value += sql[i++];
    }
    return false;
}

}  // namespace

std::u16string asciiUpper(std::u16string_view text)
{
    std::u16string out(text);
    for (auto& c : out)
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - 32);
    return out;
}

// On failure the tokens before the broken one stay in the vector, and the message gives its offset
// counted from 0.
bool tokenizeSql(std::u16string_view sql, std::vector<SqlToken>& tokens, std::u16string& errorText)
{
    tokens.clear();
    // about one token for every four characters: a long list grows the vector
    // once or twice, not at every power of two
    tokens.reserve(sql.size() / 4 + 1);
    size_t i = 0;
    while (i < sql.size()) {
        // made in its place: a token moved in copies both its texts again
        SqlToken& t = tokens.emplace_back();
        t.offset = i;
        const size_t start = i;
        // Each branch below moves i on by at least one character; without that the loop would not
        // end.
        const char16_t c = sql[i];
        if (isSpace(c)) {
            while (i < sql.size() && isSpace(sql[i]))
                ++i;
            t.kind = SqlTokenKind::Space;
        } else if (c == u'-' && i + 1 < sql.size() && sql[i + 1] == u'-') {
            // The line end is left out of the comment and starts the next Space token.
            while (i < sql.size() && sql[i] != u'\n' && sql[i] != u'\r')
                ++i;
            t.kind = SqlTokenKind::Space;
        } else if (c == u'/' && i + 1 < sql.size() && sql[i + 1] == u'*') {
            const size_t end = sql.find(u"*/", i + 2);
            if (end == std::u16string_view::npos) {
                tokens.pop_back();
                errorText = u"Comment is not terminated with \"*/\" at position " + decimalText(start);
                return false;
            }
            i = end + 2;
            t.kind = SqlTokenKind::Space;
        } else if (c == u'\'' || c == u'"') {
            t.kind = c == u'\'' ? SqlTokenKind::String : SqlTokenKind::QuotedName;
            if (!readQuoted(sql, i, c, t.value)) {
                // t is gone after this, so the message is built from c and start.
                tokens.pop_back();
                errorText =
                    (c == u'\'' ? std::u16string(u"Text constant must end with a quotation mark (from position ")
                                : std::u16string(u"Quoted name must end with a double quote (from position ")) +
                    decimalText(start) + u")";
                return false;
            }
        } else if (isWordStart(c)) {
            while (i < sql.size() && isWordPart(sql[i]))
                ++i;
            t.kind = SqlTokenKind::Word;
        } else if (isDigit(c) || (c == u'.' && i + 1 < sql.size() && isDigit(sql[i + 1]))) {
            while (i < sql.size() && isDigit(sql[i]))
                ++i;
            if (i < sql.size() && sql[i] == u'.') {
                // The point is taken even without digits after it: "1." is one Number, and 1.5.2
                // becomes 1.5 and .2.
                ++i;
                while (i < sql.size() && isDigit(sql[i]))
                    ++i;
            }
            if (i < sql.size() && (sql[i] == u'e' || sql[i] == u'E')) {
                // j looks ahead, and i follows only when a digit is found: 2e+7 is one Number, but
                // 2em gives the Number 2 and the Word em.
                size_t j = i + 1;
                if (j < sql.size() && (sql[j] == u'+' || sql[j] == u'-'))
                    ++j;
                if (j < sql.size() && isDigit(sql[j])) {
                    i = j;
                    while (i < sql.size() && isDigit(sql[i]))
                        ++i;
                }
            }
            t.kind = SqlTokenKind::Number;
        } else if (c == u'?') {
            ++i;
            t.kind = SqlTokenKind::Parameter;
        } else {
            static const char16_t* const twoChar[] = {u"<=", u">=", u"<>", u"!=", u"||", u"==", u"**"};
            t.kind = SqlTokenKind::Symbol;
            bool two = false;
            if (i + 1 < sql.size())
                for (auto* op : twoChar)
                    if (sql[i] == op[0] && sql[i + 1] == op[1])
                        two = true;
            // A character that no other branch wants becomes a Symbol of its own, so only open
            // comments and quotes make the split fail.
            i += two ? 2 : 1;
        }
        t.text.assign(sql.substr(start, i - start));
        if (t.kind == SqlTokenKind::Word)
            t.value = asciiUpper(t.text);
        else if (t.kind != SqlTokenKind::String && t.kind != SqlTokenKind::QuotedName)
            t.value = t.text;
    }
    return true;
}

// "-- x", a line end and "select 1" give SELECT; "(select 1)" and an unclosed comment give an
// empty text.
std::u16string leadingWord(std::u16string_view sql)
{
    size_t i = 0;
    while (i < sql.size()) {
        if (isSpace(sql[i])) {
            ++i;
        } else if (sql[i] == u'-' && i + 1 < sql.size() && sql[i + 1] == u'-') {
            while (i < sql.size() && sql[i] != u'\n' && sql[i] != u'\r')
                ++i;
        } else if (sql[i] == u'/' && i + 1 < sql.size() && sql[i + 1] == u'*') {
            const size_t end = sql.find(u"*/", i + 2);
            if (end == std::u16string_view::npos)
                return {};
            i = end + 2;
        } else {
            break;
        }
    }
    if (i >= sql.size() || !isWordStart(sql[i]))
        return {};
    const size_t start = i;
    while (i < sql.size() && isWordPart(sql[i]))
        ++i;
    return asciiUpper(sql.substr(start, i - start));
}

std::u16string sqlStringLiteral(std::u16string_view text)
{
    std::u16string out = u"'";
    for (char16_t c : text) {
        if (c == u'\'')
            out += u'\'';
        out += c;
    }
    return out + u"'";
}

std::u16string sqlQuotedName(std::u16string_view name)
{
    std::u16string out = u"\"";
    for (char16_t c : name) {
        if (c == u'"')
            out += u'"';
        out += c;
    }
    return out + u"\"";
}

}  // namespace moxhost::model
