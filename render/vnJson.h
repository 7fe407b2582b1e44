/// \file
/// JSON documents as the whole system uses them: nlohmann::ordered_json (member order kept),
/// member names looked up without regard to letter case, a missing member reads as null.
/// Texts cross in and out as QString (UTF-16); documents hold UTF-8.
#pragma once

#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

/// A JSON document: member order is kept as written.
using TJson = nlohmann::ordered_json;

// --- conversions between QString and the UTF-8 inside documents ---
std::string vnU8(const QString& text);   ///< the text as UTF-8
QString vnQ(const std::string& utf8);    ///< UTF-8 bytes as text

// --- case-insensitive member access ---
/// The member whose name matches `key` without regard to case, or nullptr (also when doc is no object).
const TJson* vnJsonFind(const TJson& doc, std::string_view key);
TJson* vnJsonFind(TJson& doc, std::string_view key);  ///< the same, for a document that may be changed
/// True when the document is an object with a member matching `key` without regard to case.
bool vnJsonHas(const TJson& doc, std::string_view key);
/// The matching member, or a new null member appended under `key` (doc becomes an object when null).
TJson& vnJsonMember(TJson& doc, std::string_view key);
/// Removes every member matching `key`; true when one was removed.
bool vnJsonErase(TJson& doc, std::string_view key);
/// Reads a member; missing members read as null.
TJson vnJsonGet(const TJson& doc, std::string_view key);
/// A value as plain text: strings unquoted, numbers and booleans as JSON writes them, null as "".
QString vnJsonValueText(const TJson& value);

// --- bounded parsing ---
/// Deepest nesting of objects and arrays accepted in a document from outside (messages, the
/// manager channel). Deeper texts fail like any bad JSON, so nothing later (copy, print,
/// comparison) ever walks a deeper value.
constexpr int kVnJsonMaxDepth = 128;
/// The server's own documents (config.json, Hint texts) may hold client values a few levels down.
constexpr int kVnJsonDocMaxDepth = 256;
/// Parses UTF-8 JSON text of any kind without recursion, nesting at most maxDepth levels.
/// False when the text is not valid JSON or nests deeper; out is then discarded and *error
/// says why.
bool vnParseJson(std::string_view utf8, TJson& out, std::string* error = nullptr,
                 int maxDepth = kVnJsonMaxDepth);
/// True when the text is valid JSON nesting at most maxDepth levels; builds nothing.
bool vnAcceptJson(std::string_view utf8, int maxDepth = kVnJsonMaxDepth);

// --- the document functions ---
/// Parsed document; the empty object when the text is not a JSON object or array ("null" gives null)
/// or nests deeper than maxDepth.
TJson vnTextToJson(const QString& text, int maxDepth = kVnJsonMaxDepth);
/// Compact JSON text.
QString vnJsonToText(const TJson& doc);
/// True when the text parses as a JSON object or array nesting at most kVnJsonMaxDepth levels
/// (the text null counts as well).
bool vnIsJson(const QString& text);
/// vnIsJson and, when it is true, the document vnTextToJson gives, with one parse.
bool vnIsJsonDoc(const QString& text, TJson& doc);
/// -1 when the file does not exist (doc untouched); else doc := {} then the file's content, result 0.
/// A file that is not valid JSON (or nests deeper than kVnJsonDocMaxDepth) leaves doc as the empty
/// object; its parse error goes to *parseError.
int vnLoadJsonFile(TJson& doc, const QString& fileName, QString* parseError = nullptr);
/// Writes the document as UTF-8 JSON, compact or indented, replacing the file atomically
/// (temporary file, flush, rename). Throws std::runtime_error when the file cannot be written.
void vnSaveJsonFile(const TJson& doc, const QString& fileName, bool compact);
/// The member as integer when doc is not null, the key exists and the value is not null; else
/// the default. Throws std::invalid_argument for text that is not a number.
int vnJsonInt(const TJson& doc, std::string_view key, int def);
/// The member as text (as vnJsonValueText) when doc is not null, the key exists and the value is
/// not null; else the default.
QString vnJsonStr(const TJson& doc, std::string_view key, const QString& def);
/// One object text holding the members of both object texts.
QString vnCombineJson(const QString& a, const QString& b);

// --- files and small functions ---
/// Creation (0), last write (1) or last access (other) time of the first file matching path,
/// in local time at two-second resolution; an invalid QDateTime when no file matches.
QDateTime vnFileTime(const QString& path, int which);
/// True when the path names a folder (links followed).
bool vnDirectoryExists(const QString& path);
/// Creates the folder and every missing folder above it; true when it exists afterwards.
bool vnForceDirectories(const QString& path);
/// a when flag is true, else b.
inline QString vnIfThen(bool flag, const QString& a, const QString& b) { return flag ? a : b; }
