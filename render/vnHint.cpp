#include "vnHint.h"

#include "vnControls.h"
#include "vnGlobals.h"
#include "vnLog.h"

#include <QHash>
#include <iterator>

namespace {

// Parsed Hint text; anything that is not a JSON object reads as the empty object, so keys can
// always be read and written.
TJson hintObject(const QString& hint)
{
    if (hint.isEmpty())
        return TJson::object();
    TJson doc = vnTextToJson(hint, kVnJsonDocMaxDepth);
    if (!doc.is_object())
        return TJson::object();
    return doc;
}

// Hint texts parsed before, with their documents. An event writes the same member of its form's
// hint each time (the component it went to), so the same few texts come back again and again; a
// text is its own key, so a hit is always the parse of exactly that text. Compact tells that the
// text is the compact writing of its document (the text a store leaves), so writing the document
// back would give the text unchanged. Bounded: emptied when full; long texts are not kept.
struct TParsedHint
{
    TJson Doc;
    bool Compact = false;
};
constexpr qsizetype kParsedHintsMax = 256;
constexpr qsizetype kParsedHintMaxChars = 8192;  // longer texts are parsed each time: memory stays small

QHash<QString, TParsedHint>& parsedHints()
{
    static QHash<QString, TParsedHint> hints;  // one thread runs every hint read and write
    return hints;
}

const TParsedHint& parsedHint(const QString& hint)
{
    if (hint.size() > kParsedHintMaxChars) {
        static TParsedHint uncached;
        uncached = TParsedHint{hintObject(hint), false};
        return uncached;
    }
    auto& hints = parsedHints();
    auto it = hints.find(hint);
    if (it != hints.end())
        return *it;
    if (hints.size() >= kParsedHintsMax)
        hints.clear();
    // The key is a copy of its own: a hint the application set from a literal points into its
    // module, which may be unloaded while the entry is kept.
    return *hints.insert(QString(hint.constData(), hint.size()), TParsedHint{hintObject(hint), false});
}

void rememberStored(const QString& text, TJson&& doc)
{
    if (text.size() > kParsedHintMaxChars)
        return;
    auto& hints = parsedHints();
    if (hints.size() >= kParsedHintsMax)
        hints.clear();
    hints.insert(text, TParsedHint{std::move(doc), true});
}

// True when putting AKey = AValue would leave the document as it is: the key is its last member,
// spelled so and holding that value, and no other member has the key in another case.
bool alreadyLast(const TJson& doc, std::string_view key, const TJson& value)
{
    if (!doc.is_object() || doc.empty())
        return false;
    const auto last = std::prev(doc.end());
    if (last.key() != key || last.value() != value)
        return false;
    return vnJsonFind(doc, key) == &last.value();  // the first match is the last member
}

// Trims characters up to and including the blank at both ends, as the desktop's Trim does.
QString trimLow(const QString& text)
{
    int begin = 0;
    int end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

TJson cookieEntry(const QString& name, const QString& value)
{
    TJson entry = TJson::object();
    entry["name"] = vnU8(name);
    entry["value"] = vnU8(value);
    return entry;
}

// The cache's own copy of a text when it holds one that reads the same, else the text. Forms
// whose hints read alike (the forms of one application after the same steps) then share one
// block: reading it stays a cache hit however many forms there are, and each form keeps a
// pointer instead of a copy. Keys are heap copies, so sharing one is safe.
QString sharedText(const QString& AText)
{
    if (AText.size() > kParsedHintMaxChars)
        return AText;
    const auto& hints = parsedHints();
    const auto found = hints.constFind(AText);
    return found != hints.constEnd() ? found.key() : AText;
}

} // namespace

TJson vnHintDoc(const TControl* AControl)
{
    return AControl ? hintObject(AControl->Hint()) : TJson::object();
}

QString vnHintValue(const TControl* AControl, std::string_view AKey)
{
    if (!AControl)
        return QString();
    const TJson doc = hintObject(AControl->Hint());
    const TJson* value = vnJsonFind(doc, AKey);
    return value ? vnJsonValueText(*value) : QString();
}

QString vnHintAttr(const TJson& AHintDoc)
{
    const TJson* value = vnJsonFind(AHintDoc, "vnattr");
    return value ? QLatin1Char(' ') + vnJsonValueText(*value) : QString();
}

QString vnHintStyle(const TJson& AHintDoc)
{
    const TJson* value = vnJsonFind(AHintDoc, "vnstyle");
    return value ? vnJsonValueText(*value) : QString();
}

bool vnStoreHintDoc(TControl* AControl, const TJson& ADoc)
{
    if (!AControl)
        return false;
    const QString text = vnJsonToText(ADoc);
    // Only growth past the bound is refused: a module may start with a large hint of its own,
    // and writes that keep or shrink the size must go on working.
    const qsizetype bound = qsizetype(gSettings.MaxHintKb) * 1024;
    if (text.size() > bound && text.size() > AControl->Hint().size()) {
        vnDebugMsg(QStringLiteral(" -> hint of %1 not stored: %2 characters, more than max_hint_kb %3")
                       .arg(AControl->Name()).arg(text.size()).arg(gSettings.MaxHintKb));
        return false;
    }
    AControl->SetHint(sharedText(text));
    return true;
}

void vnHintPut(TJson& ADoc, std::string_view AKey, const TJson& AValue)
{
    vnJsonErase(ADoc, AKey);
    ADoc[std::string(AKey)] = AValue;
}

void vnSetHintProp(TControl* AControl, std::string_view AKey, const TJson& AValue)
{
    if (!AControl)
        return;
    const TParsedHint& now = parsedHint(AControl->Hint());
    if (now.Compact && alreadyLast(now.Doc, AKey, AValue))
        return;  // the store would write the same text again
    TJson doc = now.Doc;
    vnHintPut(doc, AKey, AValue);
    if (vnStoreHintDoc(AControl, doc))
        rememberStored(AControl->Hint(), std::move(doc));
}

void vnSetCookies(TControl* AControl, const QString& ACookies)
{
    if (!AControl)
        return;
    TJson doc = hintObject(AControl->Hint());
    // A new list in the place of any earlier one.
    TJson& list = vnJsonMember(doc, "_cookies");
    list = TJson::array();

    // Each "name=value;" pair in turn. A part without "=" before its ";" gets an empty name;
    // the value is not trimmed, so "b=x=y" keeps "x=y".
    QString rest = ACookies;
    while (rest.contains(QLatin1Char(';'))) {
        const int eq = rest.indexOf(QLatin1Char('='));
        const QString name = trimLow(rest.left(qMax(eq, 0)));
        rest.remove(0, eq + 1);
        const int semi = rest.indexOf(QLatin1Char(';'));
        const QString value = rest.left(qMax(semi, 0));
        rest.remove(0, semi + 1);
        list.push_back(cookieEntry(name, value));
    }
    const int eq = rest.indexOf(QLatin1Char('='));
    if (eq >= 0)
        list.push_back(cookieEntry(trimLow(rest.left(eq)), rest.mid(eq + 1)));

    AControl->SetHint(vnJsonToText(doc));
}
