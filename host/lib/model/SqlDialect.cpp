#include "SqlDialect.h"

#include "HostText.h"

#include <algorithm>
#include <set>

namespace moxhost::model {

namespace {

using Tokens = std::vector<SqlToken>;

bool isSig(const SqlToken& t) { return t.kind != SqlTokenKind::Space; }
bool isWord(const SqlToken& t, std::u16string_view upper) { return t.kind == SqlTokenKind::Word && t.value == upper; }
bool isSym(const SqlToken& t, std::u16string_view s) { return t.kind == SqlTokenKind::Symbol && t.text == s; }
bool isName(const SqlToken& t) { return t.kind == SqlTokenKind::Word || t.kind == SqlTokenKind::QuotedName; }
std::u16string nameOf(const SqlToken& t) { return t.kind == SqlTokenKind::QuotedName ? t.value : t.text; }

const std::set<std::u16string>& reservedWords() {
    static const std::set<std::u16string> words = {
        u"SELECT", u"FROM", u"WHERE", u"GROUP", u"ORDER", u"HAVING", u"LIMIT", u"OFFSET", u"UNION", u"EXCEPT",
        u"INTERSECT", u"JOIN", u"LEFT", u"RIGHT", u"INNER", u"OUTER", u"CROSS", u"FULL", u"NATURAL", u"ON",
        u"USING", u"SET", u"VALUES", u"AS", u"AND", u"OR", u"NOT", u"IN", u"IS", u"NULL", u"LIKE", u"BETWEEN",
        u"CASE", u"WHEN", u"THEN", u"ELSE", u"END", u"EXISTS", u"DISTINCT", u"ALL", u"BY", u"ASC", u"DESC",
        u"WINDOW", u"RETURNING", u"DEFAULT", u"FETCH", u"INDEXED", u"ESCAPE", u"COLLATE", u"GLOB"};
    return words;
}

bool isReserved(const SqlToken& t) { return t.kind == SqlTokenKind::Word && reservedWords().count(t.value); }

const std::set<std::u16string>& textFunctions() {
    static const std::set<std::u16string> words = {u"UPPER", u"LOWER", u"TRIM", u"LTRIM", u"RTRIM", u"SUBSTR",
                                                   u"SUBSTRING", u"REPLACE", u"FM_VARCHAR", u"CHR", u"LEFT", u"RIGHT"};
    return words;
}

enum class CastTarget { Varchar, Numeric, Date, Time, Timestamp, Other };

CastTarget castTargetOf(const std::u16string& typeWord) {
    if (typeWord == u"VARCHAR" || typeWord == u"CHAR" || typeWord == u"CHARACTER" || typeWord == u"TEXT") return CastTarget::Varchar;
    if (typeWord == u"NUMERIC" || typeWord == u"DECIMAL") return CastTarget::Numeric;
    if (typeWord == u"DATE") return CastTarget::Date;
    if (typeWord == u"TIME") return CastTarget::Time;
    if (typeWord == u"TIMESTAMP") return CastTarget::Timestamp;
    return CastTarget::Other;
}

const char16_t* castFunction(CastTarget t) {
    switch (t) {
    case CastTarget::Varchar: return u"fm_varchar";
    case CastTarget::Numeric: return u"fm_numeric";
    case CastTarget::Date: return u"fm_date";
    case CastTarget::Time: return u"fm_time";
    case CastTarget::Timestamp: return u"fm_timestamp";
    default: return nullptr;
    }
}

// Field types by the words of a column definition.
std::optional<FieldType> fieldTypeWord(const std::u16string& w) {
    static const std::pair<const char16_t*, FieldType> words[] = {
        {u"VARCHAR", FieldType::Text},     {u"CHAR", FieldType::Text},          {u"CHARACTER", FieldType::Text},
        {u"VARYING", FieldType::Text},     {u"TEXT", FieldType::Text},          {u"NVARCHAR", FieldType::Text},
        {u"LONGVARCHAR", FieldType::Text}, {u"NUMERIC", FieldType::Number},     {u"DECIMAL", FieldType::Number},
        {u"INT", FieldType::Number},       {u"INTEGER", FieldType::Number},     {u"SMALLINT", FieldType::Number},
        {u"BIGINT", FieldType::Number},    {u"FLOAT", FieldType::Number},       {u"REAL", FieldType::Number},
        {u"DOUBLE", FieldType::Number},    {u"PRECISION", FieldType::Number},   {u"NUMBER", FieldType::Number},
        {u"DATE", FieldType::Date},        {u"TIME", FieldType::Time},          {u"TIMESTAMP", FieldType::Timestamp},
        {u"BLOB", FieldType::Container},   {u"BINARY", FieldType::Container},   {u"VARBINARY", FieldType::Container},
        {u"LONGVARBINARY", FieldType::Container}, {u"CONTAINER", FieldType::Container}};
    for (auto& [word, type] : words)
        if (w == word) return type;
    return std::nullopt;
}

class Translator {
public:
    Translator(const Tokens& tokens, const DialectSchema& schema) : t_(tokens), schema_(schema), match_(tokens.size(), SIZE_MAX) {}

    bool prepare(std::u16string& error) {
        std::vector<size_t> open;
        for (size_t i = 0; i < t_.size(); ++i) {
            if (isSym(t_[i], u"(")) open.push_back(i);
            if (isSym(t_[i], u")")) {
                if (open.empty()) return fail(error, u"Unbalanced parenthesis at position " + decimalText(int64_t(t_[i].offset)));
                match_[open.back()] = i;
                match_[i] = open.back();
                open.pop_back();
            }
        }
        if (!open.empty()) return fail(error, u"Unbalanced parenthesis at position " + decimalText(int64_t(t_[open.back()].offset)));
        paramNo_.assign(t_.size(), 0);
        for (size_t i = 0, n = 0; i < t_.size(); ++i)
            if (t_[i].kind == SqlTokenKind::Parameter) paramNo_[i] = ++n;
        // base tables the statement may touch, to tell text fields beside `+`
        for (const auto& tok : t_)
            if (isName(tok))
                if (auto base = schema_.baseTableOf(nameOf(tok))) bases_.push_back(*base);
        return true;
    }

    size_t next(size_t i, size_t end) const {
        for (++i; i < end; ++i)
            if (isSig(t_[i])) return i;
        return end;
    }
    size_t prev(size_t i, size_t begin) const {
        while (i > begin) {
            --i;
            if (isSig(t_[i])) return i;
        }
        return SIZE_MAX;
    }
    size_t first(size_t begin, size_t end) const { return begin < end && isSig(t_[begin]) ? begin : next(begin, end); }

    // Translates t_[begin, end) as an expression or DML/query text.
    bool expr(size_t begin, size_t end, std::u16string& out, std::u16string& error) {
        // concatChain: a `+` of this level has concatenated, so the ones after it
        // in the same operand chain do too (SQLite's || binds tighter than +,
        // the host's + is one left-to-right chain).
        struct Frame {
            bool inFrom = false, expectTable = false, noAlias = false, concatChain = false, hadConcat = false;
            std::u16string fetch, offset;   // the host's OFFSET n ROWS / FETCH FIRST n ROWS ONLY
        };
        std::vector<Frame> frames(1);
        auto paging = [&out](const Frame& f) {
            if (f.fetch.empty() && f.offset.empty()) return;
            while (!out.empty() && (out.back() == u' ' || out.back() == u'\t' || out.back() == u'\r' || out.back() == u'\n'))
                out.pop_back();
            out += u" LIMIT " + (f.fetch.empty() ? std::u16string(u"-1") : f.fetch) + u" OFFSET " +
                   (f.offset.empty() ? std::u16string(u"0") : f.offset);
        };
        for (size_t i = begin; i < end; ++i) {
            const SqlToken& tok = t_[i];
            Frame& f = frames.back();
            if (!isSig(tok)) { out += tok.text; continue; }
            if (tok.kind == SqlTokenKind::Word) {
                const std::u16string& w = tok.value;
                size_t n = next(i, end);
                if ((w == u"DATE" || w == u"TIME" || w == u"TIMESTAMP") && n < end && t_[n].kind == SqlTokenKind::String) {
                    if (!typedLiteral(w, t_[n], out, error)) return false;
                    i = n;
                    continue;
                }
                if (w == u"DATE" || w == u"TIME" || w == u"TIMESTAMP")
                    // SQLite would take it as a name; the host reserves the word
                    return fail(error, tok.text + u" is a reserved word; put a name in double quotes (position " +
                                           decimalText(int64_t(tok.offset)) + u")");
                if ((w == u"LEFT" || w == u"RIGHT") && n < end && isSym(t_[n], u"(")) {
                    // the host's LEFT(text, n) and RIGHT(text, n); SQLite keeps both words for joins
                    out += w == u"LEFT" ? u"fm_left" : u"fm_right";
                    continue;
                }
                if (w == u"CAST" && n < end && isSym(t_[n], u"(")) {
                    if (!cast(n, out, error)) return false;
                    i = match_[n];
                    continue;
                }
                if (w == u"OFFSET" || w == u"FETCH") {
                    size_t used = 0;
                    if (!pagingClause(i, end, w == u"FETCH" ? f.fetch : f.offset, used, error)) return false;
                    if (used && frames.size() > 1)
                        return fail(error, w + u" is allowed only at the end of the outer query (position " +
                                               decimalText(int64_t(tok.offset)) + u")");
                    if (used) {
                        i = used;
                        continue;
                    }
                }
                if (w == u"LIMIT")
                    return fail(error, u"LIMIT is not supported; page with OFFSET n ROWS FETCH FIRST n ROWS ONLY (position " +
                                           decimalText(int64_t(tok.offset)) + u")");
                if ((w == u"RIGHT" || w == u"FULL") && n < end && (isWord(t_[n], u"OUTER") || isWord(t_[n], u"JOIN")))
                    return fail(error, w + u" OUTER JOIN is not supported (position " + decimalText(int64_t(tok.offset)) + u")");
                if (isReserved(tok)) f.concatChain = false;
                if (f.expectTable && !isReserved(tok)) {
                    tableRef(i, end, f.noAlias, out);
                    f.expectTable = false;
                    continue;
                }
                if (w == u"FROM" || w == u"JOIN") {
                    if (w == u"FROM") f.inFrom = true;
                    f.expectTable = true;
                    f.noAlias = false;
                } else if (w == u"UPDATE") {
                    f.expectTable = true;
                    f.noAlias = false;
                } else if (w == u"INTO") {
                    f.expectTable = true;
                    f.noAlias = true;
                } else if (w == u"WHERE" || w == u"GROUP" || w == u"ORDER" || w == u"HAVING" || w == u"LIMIT" ||
                           w == u"UNION" || w == u"EXCEPT" || w == u"INTERSECT" || w == u"ON" || w == u"USING" ||
                           w == u"WINDOW" || w == u"SET" || w == u"VALUES" || w == u"RETURNING") {
                    f.inFrom = false;
                    f.expectTable = false;
                }
                out += tok.text;
                continue;
            }
            if (tok.kind == SqlTokenKind::QuotedName) {
                if (f.expectTable) {
                    tableRef(i, end, f.noAlias, out);
                    f.expectTable = false;
                } else {
                    out += tok.text;
                }
                continue;
            }
            if (tok.kind == SqlTokenKind::Symbol) {
                if (tok.text == u"||")
                    return fail(error, u"|| is not supported; join texts with + (position " + decimalText(int64_t(tok.offset)) + u")");
                if (tok.text == u"`" ||
                    (tok.text == u"[" && !(next(i, end) < end && (t_[next(i, end)].kind == SqlTokenKind::Number ||
                                                                   t_[next(i, end)].kind == SqlTokenKind::Parameter))))
                    return fail(error, u"Names are quoted with double quotes, not " + tok.text + u" (position " +
                                           decimalText(int64_t(tok.offset)) + u")");
                if (tok.text == u"/") {
                    // the host divides as decimals: 7/2 is 3.5, where SQLite's integers give 3
                    out += u"* 1.0 /";
                    continue;
                }
                if (tok.text == u"(") {
                    f.expectTable = false;
                    frames.emplace_back();
                } else if (tok.text == u")") {
                    if (f.hadConcat) concatGroups_.insert(i);
                    paging(f);
                    if (frames.size() > 1) frames.pop_back();
                } else if (tok.text == u",") {
                    if (f.inFrom) f.expectTable = true;
                    f.concatChain = false;
                } else if (tok.text == u"+") {
                    const bool concat = f.concatChain || concatenates(i, begin, end);
                    if (concat) f.concatChain = f.hadConcat = true;
                    out += concat ? u"||" : u"+";
                    continue;
                } else if (tok.text == u"=" || tok.text == u"==" || tok.text == u"<" || tok.text == u">" ||
                           tok.text == u"<=" || tok.text == u">=" || tok.text == u"<>" || tok.text == u"!=") {
                    f.concatChain = false;
                } else if (tok.text == u"{") {
                    if (size_t used = odbcLiteral(i, end, out, error)) {
                        i = used;
                        continue;
                    }
                    if (!error.empty()) return false;
                }
            }
            if (tok.kind == SqlTokenKind::Parameter) {
                // numbered, so that moving a paging value keeps every binding in place
                out += u"?" + decimalText(int64_t(parameterNumber(i)));
                continue;
            }
            out += tok.text;
        }
        paging(frames.front());
        return true;
    }

    size_t parameterNumber(size_t i) const { return paramNo_[i]; }

    // OFFSET n ROW[S] or FETCH FIRST|NEXT [n] ROW[S] ONLY at t_[i]; `used` is
    // the index of its last token, 0 when t_[i] starts no such clause (SQLite's
    // own LIMIT ... OFFSET n passes through).
    bool pagingClause(size_t i, size_t end, std::u16string& value, size_t& used, std::u16string& error) {
        used = 0;
        const bool fetch = t_[i].value == u"FETCH";
        size_t k = next(i, end);
        if (fetch) {
            if (k >= end || !(isWord(t_[k], u"FIRST") || isWord(t_[k], u"NEXT"))) return true;
            k = next(k, end);
        }
        std::u16string count = u"1";
        if (k < end && (t_[k].kind == SqlTokenKind::Number || t_[k].kind == SqlTokenKind::Parameter)) {
            count = t_[k].kind == SqlTokenKind::Parameter ? u"?" + decimalText(int64_t(parameterNumber(k))) : t_[k].text;
            k = next(k, end);
        } else if (!fetch) {
            return true;
        }
        if (k < end && isWord(t_[k], u"PERCENT")) return fail(error, u"FETCH FIRST ... PERCENT is not supported");
        if (k >= end || !(isWord(t_[k], u"ROW") || isWord(t_[k], u"ROWS"))) {
            if (fetch) return fail(error, u"FETCH FIRST needs ROWS ONLY");
            return true;
        }
        if (fetch) {
            k = next(k, end);
            if (k < end && isWord(t_[k], u"WITH")) return fail(error, u"FETCH FIRST ... WITH TIES is not supported");
            if (k >= end || !isWord(t_[k], u"ONLY")) return fail(error, u"FETCH FIRST needs ROWS ONLY");
        }
        value = count;
        used = k;
        return true;
    }

    const Tokens& t_;
    const DialectSchema& schema_;
    std::vector<size_t> match_;
    std::vector<std::u16string> bases_;
    std::vector<size_t> paramNo_;     // the ordinal of each `?`
    std::set<size_t> concatGroups_;   // closing parentheses of groups that concatenated

    static bool fail(std::u16string& error, std::u16string text) {
        error = std::move(text);
        return false;
    }

private:
    bool typedLiteral(const std::u16string& keyword, const SqlToken& literal, std::u16string& out, std::u16string& error) {
        const std::string text = utf16ToUtf8(literal.value);
        std::string canonical;
        if (keyword == u"DATE") {
            if (auto d = parseIsoDate(text)) canonical = canonicalDate(*d);
        } else if (keyword == u"TIME") {
            if (auto t = parseIsoTime(text)) canonical = canonicalTime(*t);
        } else if (auto ts = parseIsoTimestamp(text)) {
            canonical = canonicalTimestamp(*ts);
        }
        if (canonical.empty())
            return fail(error, u"Invalid " + keyword + u" literal " + literal.text + u" at position " +
                                   decimalText(int64_t(literal.offset)));
        out += sqlStringLiteral(ascii16(canonical));
        return true;
    }

    // {d '...'}, {t '...'}, {ts '...'}: answers the index of the closing brace, 0 when not such a form.
    size_t odbcLiteral(size_t i, size_t end, std::u16string& out, std::u16string& error) {
        size_t k = next(i, end);
        if (k >= end || t_[k].kind != SqlTokenKind::Word) return 0;
        const std::u16string kind = t_[k].value;
        size_t lit = next(k, end);
        size_t close = lit < end ? next(lit, end) : end;
        if (lit >= end || t_[lit].kind != SqlTokenKind::String || close >= end || !isSym(t_[close], u"}")) return 0;
        const std::u16string keyword = kind == u"D" ? u"DATE" : kind == u"T" ? u"TIME" : kind == u"TS" ? u"TIMESTAMP" : u"";
        if (keyword.empty()) return 0;
        if (!typedLiteral(keyword, t_[lit], out, error)) return 0;
        return close;
    }

    bool cast(size_t open, std::u16string& out, std::u16string& error) {
        const size_t close = match_[open];
        size_t as = SIZE_MAX;
        for (size_t k = open + 1; k < close; ++k) {
            if (isSym(t_[k], u"(")) k = match_[k];
            else if (isWord(t_[k], u"AS")) as = k;
        }
        if (as == SIZE_MAX) return fail(error, u"CAST needs AS and a type at position " + decimalText(int64_t(t_[open].offset)));
        size_t typeTok = next(as, close);
        if (typeTok >= close || t_[typeTok].kind != SqlTokenKind::Word)
            return fail(error, u"CAST needs a type after AS at position " + decimalText(int64_t(t_[as].offset)));
        std::u16string inner;
        if (!expr(open + 1, as, inner, error)) return false;
        while (!inner.empty() && (inner.back() == u' ' || inner.back() == u'\t')) inner.pop_back();
        const CastTarget target = castTargetOf(t_[typeTok].value);
        if (const char16_t* fn = castFunction(target)) {
            out += fn;
            out += u"(" + inner + u")";
            return true;
        }
        out += u"CAST(" + inner + u" AS";
        for (size_t k = as + 1; k < close; ++k) out += t_[k].text;
        out += u")";
        return true;
    }

    void tableRef(size_t i, size_t end, bool noAlias, std::u16string& out) {
        const std::u16string name = nameOf(t_[i]);
        const size_t n = next(i, end);
        if (n < end && isSym(t_[n], u".")) {   // schema-qualified: leave alone
            out += t_[i].text;
            return;
        }
        auto base = schema_.baseTableOf(name);
        if (!base) {
            out += t_[i].text;
            return;
        }
        out += sqlQuotedName(*base);
        if (hostNamesEqual(*base, name) || noAlias) return;
        const bool hasAlias = n < end && (isWord(t_[n], u"AS") || t_[n].kind == SqlTokenKind::QuotedName ||
                                          (t_[n].kind == SqlTokenKind::Word && !isReserved(t_[n])));
        if (!hasAlias) out += u" AS " + sqlQuotedName(name);
    }

    bool isTextFieldName(const std::u16string& field) const {
        for (const auto& base : bases_)
            if (schema_.isTextField(base, field)) return true;
        return false;
    }

    // Is the operand ending at token p text-valued?
    bool leftIsText(size_t p, size_t begin) const {
        const SqlToken& t = t_[p];
        if (t.kind == SqlTokenKind::String) return true;
        if (isName(t) && !isReserved(t)) return isTextFieldName(nameOf(t));
        if (isSym(t, u")")) {
            if (concatGroups_.count(p)) return true;
            const size_t open = match_[p];
            const size_t fn = prev(open, begin);
            if (fn == SIZE_MAX) return false;
            if (t_[fn].kind == SqlTokenKind::Word && textFunctions().count(t_[fn].value)) return true;
            if (isWord(t_[fn], u"CAST")) return castIsVarchar(open);
        }
        return false;
    }

    // Is the operand starting at token n text-valued?
    bool rightIsText(size_t n, size_t end) const {
        const SqlToken& t = t_[n];
        if (t.kind == SqlTokenKind::String) return true;
        if (t.kind == SqlTokenKind::Word) {
            const size_t after = next(n, end);
            if (after < end && isSym(t_[after], u"(")) {
                if (t.value == u"CAST") return castIsVarchar(after);
                return textFunctions().count(t.value) > 0;
            }
        }
        if (isName(t) && !isReserved(t)) {
            size_t field = n;
            for (size_t dot = next(field, end); dot < end && isSym(t_[dot], u".");) {
                size_t part = next(dot, end);
                if (part >= end || !isName(t_[part])) break;
                field = part;
                dot = next(field, end);
            }
            return isTextFieldName(nameOf(t_[field]));
        }
        return false;
    }

    bool castIsVarchar(size_t open) const {
        const size_t close = match_[open];
        for (size_t k = open + 1; k < close; ++k) {
            if (isSym(t_[k], u"(")) k = match_[k];
            else if (isWord(t_[k], u"AS")) {
                const size_t type = next(k, close);
                return type < close && t_[type].kind == SqlTokenKind::Word && castTargetOf(t_[type].value) == CastTarget::Varchar;
            }
        }
        return false;
    }

    bool concatenates(size_t i, size_t begin, size_t end) const {
        const size_t p = prev(i, begin);
        const size_t n = next(i, end);
        if (p == SIZE_MAX || n >= end) return false;
        const SqlToken& pt = t_[p];
        // a unary plus has an operator, an opening parenthesis or a keyword before it
        const bool binary = pt.kind == SqlTokenKind::String || pt.kind == SqlTokenKind::Number ||
                            pt.kind == SqlTokenKind::Parameter || pt.kind == SqlTokenKind::QuotedName ||
                            isSym(pt, u")") || (pt.kind == SqlTokenKind::Word && !isReserved(pt));
        if (!binary) return false;
        return leftIsText(p, begin) || rightIsText(n, end);
    }
};

// Splits t[begin, end) at top-level commas.
std::vector<std::pair<size_t, size_t>> splitTopLevel(const Translator& tr, size_t begin, size_t end) {
    std::vector<std::pair<size_t, size_t>> parts;
    size_t start = begin;
    for (size_t k = begin; k < end; ++k) {
        if (isSym(tr.t_[k], u"(")) k = tr.match_[k];
        else if (isSym(tr.t_[k], u",")) {
            parts.emplace_back(start, k);
            start = k + 1;
        }
    }
    parts.emplace_back(start, end);
    return parts;
}

// One column definition: name, type words (with "(n)" and "[n]"), the rest as constraints.
bool columnDef(Translator& tr, size_t begin, size_t end, ColumnDef& col, std::u16string& sqliteDef, std::u16string& error) {
    size_t k = tr.first(begin, end);
    if (k >= end || !isName(tr.t_[k]))
        return Translator::fail(error, u"A field name is expected in the field list");
    col.name = nameOf(tr.t_[k]);
    if (col.name.empty()) return Translator::fail(error, u"A field name must not be empty");
    std::optional<FieldType> type;
    size_t last = k;
    for (size_t w = tr.next(k, end); w < end; w = tr.next(w, end)) {
        const SqlToken& tok = tr.t_[w];
        if (isWord(tok, u"GLOBAL")) {
            col.global = true;
        } else if (tok.kind == SqlTokenKind::Word && fieldTypeWord(tok.value)) {
            auto ft = fieldTypeWord(tok.value);
            if (type && *type != *ft)
                return Translator::fail(error, u"Field \"" + col.name + u"\" has conflicting types");
            type = ft;
        } else if (isSym(tok, u"(") && type) {
            w = tr.match_[w];   // a length, such as varchar(255)
        } else if (isSym(tok, u"[")) {
            while (w < end && !isSym(tr.t_[w], u"]")) ++w;   // repetitions
            if (w >= end) return Translator::fail(error, u"Unterminated repetition count for field \"" + col.name + u"\"");
        } else {
            break;
        }
        last = w;
    }
    if (!type) {
        size_t w = tr.next(k, end);
        return Translator::fail(error, w < end ? u"Unknown type " + tr.t_[w].text + u" for field \"" + col.name + u"\""
                                               : u"Field \"" + col.name + u"\" needs a type");
    }
    col.type = *type;
    std::u16string constraints;
    if (!tr.expr(last + 1, end, constraints, error)) return false;
    sqliteDef = sqlQuotedName(col.name) + u" " + sqliteDeclType(col.type) + constraints;
    return true;
}

bool expectWord(const Translator& tr, size_t& k, size_t end, std::u16string_view word) {
    if (k < end && isWord(tr.t_[k], word)) {
        k = tr.next(k, end);
        return true;
    }
    return false;
}

std::u16string resolvedBase(const Translator& tr, const std::u16string& name) {
    auto base = tr.schema_.baseTableOf(name);
    return base ? *base : name;
}

// table.column or table (column), as in CREATE INDEX ON ...
bool indexTarget(const Translator& tr, size_t k, size_t end, TranslatedStatement& out, std::u16string& error) {
    if (k >= end || !isName(tr.t_[k])) return Translator::fail(error, u"A table name is expected after ON");
    out.table = nameOf(tr.t_[k]);
    size_t n = tr.next(k, end);
    if (n < end && isSym(tr.t_[n], u".")) {
        n = tr.next(n, end);
        if (n >= end || !isName(tr.t_[n])) return Translator::fail(error, u"A field name is expected after the table name");
        out.column = nameOf(tr.t_[n]);
    } else if (n < end && isSym(tr.t_[n], u"(")) {
        size_t c = tr.next(n, end);
        if (c >= end || !isName(tr.t_[c])) return Translator::fail(error, u"A field name is expected in parentheses");
        out.column = nameOf(tr.t_[c]);
        n = tr.match_[n];
    } else {
        return Translator::fail(error, u"Expected table.field after ON");
    }
    if (tr.next(n, end) < end) return Translator::fail(error, u"Unexpected text after the index field");
    return true;
}

std::u16string indexName(const std::u16string& base, const std::u16string& column) {
    return sqlQuotedName(u"mox_idx_" + base + u"_" + column);
}

} // namespace

const char16_t* sqliteDeclType(FieldType type) {
    switch (type) {
    case FieldType::Text: return u"FMTEXT";
    case FieldType::Number: return u"FMNUMBER";
    case FieldType::Date: return u"FMDATE_TEXT";
    case FieldType::Time: return u"FMTIME_TEXT";
    case FieldType::Timestamp: return u"FMTIMESTAMP_TEXT";
    case FieldType::Container: return u"FMCONTAINER_BLOB";
    }
    return u"FMTEXT";
}

std::optional<FieldType> fieldTypeOfDeclType(std::string_view d) {
    if (d == "FMTEXT" || d == "VARCHAR") return FieldType::Text;
    if (d == "FMNUMBER" || d == "DECIMAL") return FieldType::Number;
    if (d == "FMDATE_TEXT") return FieldType::Date;
    if (d == "FMTIME_TEXT") return FieldType::Time;
    if (d == "FMTIMESTAMP_TEXT") return FieldType::Timestamp;
    if (d == "FMCONTAINER_BLOB") return FieldType::Container;
    return std::nullopt;
}

bool isSchemaStatement(std::u16string_view sql) {
    Tokens tokens;
    std::u16string ignored;
    if (!tokenizeSql(sql, tokens, ignored)) return false;
    for (const SqlToken& t : tokens) {
        if (!isSig(t)) continue;
        return isWord(t, u"CREATE") || isWord(t, u"DROP") || isWord(t, u"ALTER");
    }
    return false;
}

bool translateSql(std::u16string_view sql, const DialectSchema& schema, TranslatedStatement& out, std::u16string& error) {
    out = TranslatedStatement{};
    // SQLite would end the statement at a NUL and run only the part before it
    if (size_t nul = sql.find(u'\0'); nul != std::u16string_view::npos)
        return Translator::fail(error, u"The statement contains a NUL character at position " + decimalText(int64_t(nul)));
    Tokens tokens;
    if (!tokenizeSql(sql, tokens, error)) return false;
    // one statement only: a trailing semicolon is allowed, a second statement is not
    size_t end = tokens.size();
    while (end > 0 && !isSig(tokens[end - 1])) --end;
    if (end > 0 && isSym(tokens[end - 1], u";")) --end;
    for (size_t k = 0; k < end; ++k)
        if (isSym(tokens[k], u";")) return Translator::fail(error, u"Only one statement can be run at a time");

    Translator tr(tokens, schema);
    if (!tr.prepare(error)) return false;
    size_t k = tr.first(0, end);
    if (k >= end) return Translator::fail(error, u"The statement is empty");
    const SqlToken& head = tokens[k];
    const std::u16string verb = head.kind == SqlTokenKind::Word ? head.value : u"";

    if (verb == u"SELECT" || verb == u"WITH" || verb == u"VALUES" || verb == u"INSERT" || verb == u"UPDATE" ||
        verb == u"DELETE") {
        out.kind = verb == u"INSERT" ? StatementKind::Insert
                 : verb == u"UPDATE" ? StatementKind::Update
                 : verb == u"DELETE" ? StatementKind::Delete
                                     : StatementKind::Query;
        if (out.kind == StatementKind::Insert) {
            // INSERT [OR ...] INTO name: the table whose record IDs the host looks after
            size_t into = tr.next(k, end);
            while (into < end && !isWord(tokens[into], u"INTO")) into = tr.next(into, end);
            const size_t name = into < end ? tr.next(into, end) : end;
            if (name < end && isName(tokens[name])) out.table = nameOf(tokens[name]);
            // INSERT INTO name (field, ...): the fields given values
            const size_t open = name < end ? tr.next(name, end) : end;
            if (open < end && isSym(tokens[open], u"(")) {
                const size_t close = tr.match_[open];
                for (size_t f = tr.next(open, close); f < close; f = tr.next(f, close))
                    if (isName(tokens[f])) out.targets.push_back(nameOf(tokens[f]));
            }
        }
        return tr.expr(0, end, out.sqlite, error);
    }

    if (verb == u"CREATE") {
        size_t n = tr.next(k, end);
        if (n < end && isWord(tokens[n], u"TABLE")) {
            size_t nameTok = tr.next(n, end);
            if (nameTok >= end || !isName(tokens[nameTok])) return Translator::fail(error, u"A table name is expected after CREATE TABLE");
            out.kind = StatementKind::CreateTable;
            out.table = nameOf(tokens[nameTok]);
            size_t open = tr.next(nameTok, end);
            if (open >= end || !isSym(tokens[open], u"("))
                return Translator::fail(error, u"A field list in parentheses is expected after the table name");
            const size_t close = tr.match_[open];
            if (tr.next(close, end) < end) return Translator::fail(error, u"Unexpected text after the field list");
            std::u16string defs;
            if (tr.next(open, close) < close) {
                for (auto [b, e] : splitTopLevel(tr, open + 1, close)) {
                    size_t f = tr.first(b, e);
                    std::u16string def;
                    if (f < e && tokens[f].kind == SqlTokenKind::Word &&
                        (tokens[f].value == u"PRIMARY" || tokens[f].value == u"UNIQUE" || tokens[f].value == u"FOREIGN" ||
                         tokens[f].value == u"CHECK" || tokens[f].value == u"CONSTRAINT")) {
                        if (!tr.expr(b, e, def, error)) return false;
                    } else {
                        ColumnDef col;
                        if (!columnDef(tr, b, e, col, def, error)) return false;
                        out.columns.push_back(col);
                    }
                    if (!defs.empty()) defs += u", ";
                    defs += def;
                }
            }
            if (out.columns.empty()) return Translator::fail(error, u"A table needs at least one field");
            out.sqlite = u"CREATE TABLE " + sqlQuotedName(out.table) + u" (" + defs + u")";
            return true;
        }
        if (n < end && isWord(tokens[n], u"INDEX")) {
            size_t on = tr.next(n, end);
            if (on >= end || !isWord(tokens[on], u"ON")) return Translator::fail(error, u"CREATE INDEX expects ON table.field");
            out.kind = StatementKind::CreateIndex;
            if (!indexTarget(tr, tr.next(on, end), end, out, error)) return false;
            const std::u16string base = resolvedBase(tr, out.table);
            out.sqlite = u"CREATE INDEX IF NOT EXISTS " + indexName(base, out.column) + u" ON " + sqlQuotedName(base) + u" (" +
                         sqlQuotedName(out.column) + u")";
            return true;
        }
        return Translator::fail(error, u"Only CREATE TABLE and CREATE INDEX are supported");
    }

    if (verb == u"DROP") {
        size_t n = tr.next(k, end);
        if (n < end && isWord(tokens[n], u"TABLE")) {
            size_t nameTok = tr.next(n, end);
            if (nameTok >= end || !isName(tokens[nameTok])) return Translator::fail(error, u"A table name is expected after DROP TABLE");
            if (tr.next(nameTok, end) < end) return Translator::fail(error, u"Unexpected text after the table name");
            out.kind = StatementKind::DropTable;
            out.table = nameOf(tokens[nameTok]);
            out.sqlite = u"DROP TABLE " + sqlQuotedName(resolvedBase(tr, out.table));
            return true;
        }
        if (n < end && isWord(tokens[n], u"INDEX")) {
            size_t on = tr.next(n, end);
            if (on >= end || !isWord(tokens[on], u"ON")) return Translator::fail(error, u"DROP INDEX expects ON table.field");
            out.kind = StatementKind::DropIndex;
            if (!indexTarget(tr, tr.next(on, end), end, out, error)) return false;
            out.sqlite = u"DROP INDEX IF EXISTS " + indexName(resolvedBase(tr, out.table), out.column);
            return true;
        }
        return Translator::fail(error, u"Only DROP TABLE and DROP INDEX are supported");
    }

    if (verb == u"ALTER") {
        size_t n = tr.next(k, end);
        if (!expectWord(tr, n, end, u"TABLE")) return Translator::fail(error, u"ALTER expects TABLE");
        if (n >= end || !isName(tokens[n])) return Translator::fail(error, u"A table name is expected after ALTER TABLE");
        out.table = nameOf(tokens[n]);
        const std::u16string base = resolvedBase(tr, out.table);
        size_t action = tr.next(n, end);
        if (action < end && isWord(tokens[action], u"ADD")) {
            size_t col = tr.next(action, end);
            if (col < end && isWord(tokens[col], u"COLUMN")) col = tr.next(col, end);
            ColumnDef def;
            std::u16string sqliteDef;
            if (!columnDef(tr, col, end, def, sqliteDef, error)) return false;
            out.kind = StatementKind::AlterAdd;
            out.columns.push_back(def);
            out.sqlite = u"ALTER TABLE " + sqlQuotedName(base) + u" ADD COLUMN " + sqliteDef;
            return true;
        }
        if (action < end && isWord(tokens[action], u"DROP")) {
            size_t col = tr.next(action, end);
            if (col < end && isWord(tokens[col], u"COLUMN")) col = tr.next(col, end);
            if (col >= end || !isName(tokens[col])) return Translator::fail(error, u"A field name is expected after DROP");
            if (tr.next(col, end) < end) return Translator::fail(error, u"Unexpected text after the field name");
            out.kind = StatementKind::AlterDrop;
            out.column = nameOf(tokens[col]);
            out.sqlite = u"ALTER TABLE " + sqlQuotedName(base) + u" DROP COLUMN " + sqlQuotedName(out.column);
            return true;
        }
        return Translator::fail(error, u"ALTER TABLE supports ADD and DROP only");
    }

    return Translator::fail(error, u"Unsupported statement: " + head.text);
}

} // namespace moxhost::model
