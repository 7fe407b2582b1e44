/*
 * Writes a component's state entries in two forms: UTF-8 lines appended to a list owned by the
 * caller, or key and value strings collected in the object. For the lines, the name is worked out
 * once in the constructor; each entry then opens a line with begin, appends its value and closes
 * it with end. A line must be finished before the next one is begun, since a growing vector can
 * move its strings and leave the earlier reference dangling.
 */
#include "vnVclsKit.h"
#include "vorna/vnRenderer.h"

#include <charconv>

namespace {

void appendInt(std::string& out, int value)
{
    // The longest 32-bit value, -2147483648, takes 11 characters. to_chars writes no terminator,
    // so the length comes from the returned pointer.
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof(digits), value);
    out.append(digits, size_t(result.ptr - digits));
}

// Empty text counts as ASCII, so a missing prefix does not force the slower path.
bool isAscii(QStringView text)
{
    for (const QChar ch : text) {
        if (ch.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Expects text that passed isAscii: the cast to char would cut larger code units short.
void appendLowerAscii(std::string& out, QStringView text)
{
    for (const QChar ch : text) {
        const char c = char(ch.unicode());
        out.push_back(c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c);
    }
}

} // namespace

// A null component appends nothing. With an owner that is not of the main form class, Form2 and
// Button1 give "form2__button1"; otherwise the result is "button1".
void vnAppendFullName(std::string& AOut, const TComponent* AComponent)
{
    if (!AComponent)
        return;
    const TComponent* owner = AComponent->Owner();
    const bool prefixed = owner && !vnIsMainFormClass(owner);
    const QString prefix = prefixed ? owner->Name() : QString();
    const QString name = AComponent->Name();
    // Lower-casing ASCII needs no tables; other names take the library's way.
    if (!isAscii(prefix) || !isAscii(name)) {
        // Both parts are tested before anything is appended, so this path writes the whole name
        // without leaving half of it behind.
        AOut += vnU8(vnFullName(AComponent));
        return;
    }
    if (prefixed) {
        appendLowerAscii(AOut, prefix);
        AOut.append("__", 2);
    }
    appendLowerAscii(AOut, name);
}

// --- TVNStateWriter ---

TVNStateWriter::TVNStateWriter(const TComponent* AComponent, std::vector<std::string>& ALines, TShape AShape)
    : FLines(&ALines), FShape(AShape)
{
    // The name is copied here, so renaming the component later does not change the keys of this
    // writer.
    vnAppendFullName(FName, AComponent);
}

TVNStateWriter::TVNStateWriter(const TComponent* AComponent, TVNStatements& AStatements)
    : FStatements(&AStatements), FShape(TShape::Statements)
{
    vnAppendFullName(FName, AComponent);
}

std::string& TVNStateWriter::begin(std::string_view AKeyStart, const char* ASuffix, size_t AValueSize)
{
    // Each constructor sets one of the two targets, so FLines is valid whenever FStatements is
    // null.
    std::string& line = FStatements ? FStatements->Add() : FLines->emplace_back();
    // The 16 covers "this.", the underscores, a short suffix and the punctuation; the extra eighth
    // leaves room for escapes. It is only an estimate, and the string still grows when needed.
    line.reserve(AKeyStart.size() + 16 + AValueSize + AValueSize / 8);
    if (FShape == TShape::Statements)
        line.append("this.", 5);
    line.append(AKeyStart);
    // For "button1" and "cap" the line starts as "this.button1__cap=" or "button1__cap:". A null
    // suffix leaves the key as given.
    if (ASuffix) {
        line.append("__", 2);
        line.append(ASuffix);
    }
    line.push_back(FShape == TShape::Statements ? '=' : ':');
    return line;
}

void TVNStateWriter::end(std::string& ALine)
{
    ALine.push_back(FShape == TShape::Statements ? ';' : ',');
}

void TVNStateWriter::Control(const TControl* AControl, const TVNStyleOptions& AOptions)
{
    Bool("vis", AControl->Visible());
    Bool("ena", AControl->Enabled());
    std::string& line = begin(FName, "sty", 240);
    line.push_back('"');
    // The style goes inside a double-quoted script string, hence the escaped form.
    vnAppendControlStyle(line, AControl, AOptions, true);
    line.push_back('"');
    end(line);
}

void TVNStateWriter::Bool(const char* ASuffix, bool AValue)
{
    std::string& line = begin(FName, ASuffix, 8);
    if (AValue)
        line.append("true", 4);
    else
        line.append("false", 5);
    end(line);
}

void TVNStateWriter::Int(const char* ASuffix, int AValue)
{
    std::string& line = begin(FName, ASuffix, 8);
    appendInt(line, AValue);
    end(line);
}

void TVNStateWriter::Text(const char* ASuffix, QStringView AValue)
{
    std::string& line = begin(FName, ASuffix, size_t(AValue.size()));
    line.push_back('"');
    vnAppendScriptString(line, AValue);
    line.push_back('"');
    end(line);
}

void TVNStateWriter::TextUtf8(const char* ASuffix, std::string_view AValue)
{
    std::string& line = begin(FName, ASuffix, AValue.size());
    line.push_back('"');
    vnAppendScriptStringUtf8(line, AValue);
    line.push_back('"');
    end(line);
}

void TVNStateWriter::TextArray(const char* ASuffix, const QStringList& AItems)
{
    size_t size = 2;
    // Two quotes and a comma per item, plus the brackets: "a" and "b" reserve 10 for the 9
    // characters of ["a","b"]. An empty list gives [].
    for (const QString& item : AItems)
        size += size_t(item.size()) + 3;
    std::string& line = begin(FName, ASuffix, size);
    line.push_back('[');
    for (qsizetype i = 0; i < AItems.size(); ++i) {
        if (i > 0)
            line.push_back(',');
        line.push_back('"');
        vnAppendScriptString(line, AItems.at(i));
        line.push_back('"');
    }
    line.push_back(']');
    end(line);
}

void TVNStateWriter::Entry(std::string_view AKey, std::string_view AValue)
{
    // The value is neither quoted nor escaped, so it must already be a complete script expression.
    std::string& line = begin(AKey, nullptr, AValue.size());
    line.append(AValue);
    end(line);
}

// --- TVNStateText ---

TVNStateText::TVNStateText(const TComponent* AComponent) : FComponent(AComponent) {}

void TVNStateText::Control(const TControl* AControl, const TVNStyleOptions& AOptions)
{
    FState << vnControlState(AControl, AOptions);
}

void TVNStateText::Bool(const char* ASuffix, bool AValue)
{
    // The key is built from the component on each call, so the component must still exist then.
    FState << TVNStateEntry{vnKey(FComponent, ASuffix), vnJsBool(AValue)};
}

void TVNStateText::Int(const char* ASuffix, int AValue)
{
    FState << TVNStateEntry{vnKey(FComponent, ASuffix), QString::number(AValue)};
}

void TVNStateText::Text(const char* ASuffix, QStringView AValue)
{
    FState << TVNStateEntry{vnKey(FComponent, ASuffix), vnJsText(AValue.toString())};
}

void TVNStateText::TextUtf8(const char* ASuffix, std::string_view AValue)
{
    FState << TVNStateEntry{vnKey(FComponent, ASuffix),
                            vnJsText(QString::fromUtf8(AValue.data(), qsizetype(AValue.size())))};
}

void TVNStateText::TextArray(const char* ASuffix, const QStringList& AItems)
{
    FState << TVNStateEntry{vnKey(FComponent, ASuffix), vnJsTextArray(AItems)};
}

void TVNStateText::Entry(std::string_view AKey, std::string_view AValue)
{
    FState << TVNStateEntry{QString::fromUtf8(AKey.data(), qsizetype(AKey.size())),
                            QString::fromUtf8(AValue.data(), qsizetype(AValue.size()))};
}
