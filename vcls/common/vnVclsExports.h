// The exports of a renderer module whose parts are plain functions. The module file defines, at
// file scope (an unnamed namespace is fine):
//
//   TClass* control(TComponent* ACtrl);                        // the cast; throws for another class
//   const TVNKeptLines& keptExtra();                           // resource lines, built once
//   QStringList headLines(TClass* AControl);
//   QStringList methodsLines(TClass* AControl);
//   template <class TWriter> void describe(const TClass*, TWriter&);   // the state entries
//   void applyEvent(TClass* AControl, const TVNEventMessage& AMessage);
//
// and then writes VN_RENDERER_EXPORTS(TClass) once. The page's vnevent takes the value as a script
// expression: methods that post a value they computed pass JSON.stringify(value). Data, statements and the fast exports all come
// from describe, so they agree byte for byte.
#pragma once

#include "vnVclsKit.h"
#include "vorna/vnPageRequests.h"
#include "vorna/vnRenderer.h"

#define VN_RENDERER_EXPORTS(TClass)                                                                   \
    VORNA_EXPORT QString vnGetExtra(TComponent*) { return keptExtra().Json(); }                       \
    VORNA_EXPORT QString vnGetHead(TComponent* ACtrl) { return vnLinesText(headLines(control(ACtrl))); } \
    VORNA_EXPORT QString vnGetData(TComponent* ACtrl)                                                  \
    {                                                                                                  \
        const TClass* c = control(ACtrl);                                                              \
        std::vector<std::string> lines;                                                                \
        TVNStateWriter out(c, lines, TVNStateWriter::TShape::DataEntries);                             \
        describe(c, out);                                                                              \
        return vnLinesText(lines);                                                                     \
    }                                                                                                  \
    VORNA_EXPORT QString vnGetMethods(TComponent* ACtrl) { return vnLinesText(methodsLines(control(ACtrl))); } \
    VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)                                                \
    {                                                                                                  \
        const TClass* c = control(ACtrl);                                                              \
        TVNStateText out(c);                                                                           \
        describe(c, out);                                                                              \
        return vnActionText(out.State());                                                              \
    }                                                                                                  \
    VORNA_EXPORT void vnAppendAction(TComponent* ACtrl, TVNStatements& AStatements)                    \
    {                                                                                                  \
        const TClass* c = control(ACtrl);                                                              \
        TVNStateWriter out(c, AStatements);                                                            \
        describe(c, out);                                                                              \
    }                                                                                                  \
    VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)                           \
    {                                                                                                  \
        TClass* c = control(ACtrl);                                                                    \
        if (c->Enabled())                                                                              \
            applyEvent(c, vnReadEvent(AData));                                                         \
        return QString();                                                                              \
    }                                                                                                  \
    VORNA_EXPORT bool vnAppendLines(TComponent* ACtrl, TVNLinesPart APart, std::vector<std::string>& ALines) \
    {                                                                                                  \
        switch (APart) {                                                                               \
        case TVNLinesPart::Extra:                                                                      \
            keptExtra().AppendTo(ALines);                                                              \
            return true;                                                                               \
        case TVNLinesPart::Head:                                                                       \
            vnAppendUtf8Lines(ALines, headLines(control(ACtrl)));                                      \
            return true;                                                                               \
        case TVNLinesPart::Data: {                                                                     \
            const TClass* c = control(ACtrl);                                                          \
            TVNStateWriter out(c, ALines, TVNStateWriter::TShape::DataEntries);                        \
            describe(c, out);                                                                          \
            return true;                                                                               \
        }                                                                                              \
        case TVNLinesPart::Methods:                                                                    \
            vnAppendUtf8Lines(ALines, methodsLines(control(ACtrl)));                                   \
            return true;                                                                           \
        default:                                                                                       \
            return false;                                                                              \
        }                                                                                              \
    }

// Full name + "__" + suffix as UTF-8, for entries written with Entry (values built as script text).
inline std::string vnStateKey(const TComponent* AComponent, const char* ASuffix)
{
    std::string key;
    vnAppendFullName(key, AComponent);
    key.append("__").append(ASuffix);
    return key;
}

// Appends a double-quoted script string of the text.
inline void vnAppendQuoted(std::string& AOut, QStringView AText)
{
    AOut.push_back('"');
    vnAppendScriptString(AOut, AText);
    AOut.push_back('"');
}

// "left", "right" or "center" for an alignment.
inline const char* vnAlignmentName(TAlignment AAlignment)
{
    return AAlignment == taRightJustify ? "right" : AAlignment == taCenter ? "center" : "left";
}
