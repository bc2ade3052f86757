// Splits statement text of the host's SQL dialect into tokens, so that the
// dialect translator rewrites whole tokens and never looks inside a string
// literal or a quoted name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace moxhost::model {

enum class SqlTokenKind {
    Space,       // blanks and comments, kept so the translated text stays readable
    Word,        // unquoted name or keyword
    QuotedName,  // "name" ("" inside stands for one quote)
    String,      // 'text' ('' inside stands for one quote)
    Number,
    Parameter,  // ?
    Symbol,     // operators and punctuation: ( ) , . ; + - * / % = < > <= >= <> != || ** ^ { }
};

struct SqlToken {
    SqlTokenKind kind = SqlTokenKind::Space;
    std::u16string text;   // exactly as written
    std::u16string value;  // QuotedName/String: the content unquoted; Word: upper-cased ASCII; else = text
    size_t offset = 0;     // position in the statement, for messages
};

// Answers false and an error text (unterminated literal or name) when the
// text cannot be split.
bool tokenizeSql(std::u16string_view sql, std::vector<SqlToken>& tokens, std::u16string& errorText);

// The first word of the statement, upper-cased, past blanks and comments, as
// the tokenizer would read it; empty when the statement starts otherwise.
// Tells a statement's kind without splitting all of its text.
std::u16string leadingWord(std::u16string_view sql);

// 'text' with every quote doubled; "name" with every double quote doubled.
std::u16string sqlStringLiteral(std::u16string_view text);
std::u16string sqlQuotedName(std::u16string_view name);

std::u16string asciiUpper(std::u16string_view text);

}  // namespace moxhost::model
