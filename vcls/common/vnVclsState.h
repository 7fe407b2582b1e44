// The two writers of a control's state entries. A module describes its state once:
//
//   template <class TWriter> void describe(const TButton* AButton, TWriter& AOut)
//   {
//       AOut.Control(AButton, options);        // __vis, __ena, __sty
//       AOut.Text("cap", AButton->Caption());  // __cap
//   }
//
// TVNStateWriter writes UTF-8 statements ("this.K=V;") or data entries ("K:V,") straight into a
// list of lines: no QString, no document, the full name worked out once per control. It serves
// vnAppendAction (every event) and vnGetData (every page). TVNStateText builds the TVNState of
// the plain QString functions and serves vnGetAction; both give the same bytes.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <string>
#include <string_view>
#include <vector>

class TComponent;
class TControl;
class TVNStatements;
struct TVNStyleOptions;

struct TVNStateEntry
{
    QString Key;    // Vue data key
    QString Value;  // script expression
};

class TVNStateWriter
{
public:
    enum class TShape { Statements, DataEntries };

    TVNStateWriter(const TComponent* AComponent, std::vector<std::string>& ALines,
                   TShape AShape = TShape::Statements);
    // Statements of vnAppendAction, into the host's reused list.
    TVNStateWriter(const TComponent* AComponent, TVNStatements& AStatements);

    // __vis, __ena and __sty of a control.
    void Control(const TControl* AControl, const TVNStyleOptions& AOptions);
    void Bool(const char* ASuffix, bool AValue);
    void Int(const char* ASuffix, int AValue);
    // A double-quoted script string.
    void Text(const char* ASuffix, QStringView AValue);
    // A double-quoted script string of UTF-8 text.
    void TextUtf8(const char* ASuffix, std::string_view AValue);
    // An array literal of script strings.
    void TextArray(const char* ASuffix, const QStringList& AItems);
    // An entry whose key is not the full name and a suffix, with its value as written.
    void Entry(std::string_view AKey, std::string_view AValue);

private:
    // Starts a line with the key and the separator, room reserved for a value of about that size.
    std::string& begin(std::string_view AKeyStart, const char* ASuffix, size_t AValueSize);
    void end(std::string& ALine);

    std::vector<std::string>* FLines = nullptr;  // one of the two
    TVNStatements* FStatements = nullptr;
    TShape FShape;
    std::string FName;  // full name, UTF-8
};

class TVNStateText
{
public:
    explicit TVNStateText(const TComponent* AComponent);

    void Control(const TControl* AControl, const TVNStyleOptions& AOptions);
    void Bool(const char* ASuffix, bool AValue);
    void Int(const char* ASuffix, int AValue);
    void Text(const char* ASuffix, QStringView AValue);
    void TextUtf8(const char* ASuffix, std::string_view AValue);
    void TextArray(const char* ASuffix, const QStringList& AItems);
    void Entry(std::string_view AKey, std::string_view AValue);

    // The entries so far.
    const QList<TVNStateEntry>& State() const { return FState; }

private:
    const TComponent* FComponent;
    QList<TVNStateEntry> FState;
};

// Appends the full name of the component (vnFullName) as UTF-8.
void vnAppendFullName(std::string& AOut, const TComponent* AComponent);
