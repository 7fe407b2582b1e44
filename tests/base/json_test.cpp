// JSON documents and the small file helpers beside them.
#include "vnJson.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A file that cannot be opened reads as empty, so a comparison with expected content fails without
// a separate check. An empty file gives the same result.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because a failing ASSERT_TRUE leaves the function with a plain return; the calling
// test then goes on. The QFile destructor closes the file, so the bytes are written out before the
// caller looks at them.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Each test gets its own fixture object and so its own temporary folder, which QTemporaryDir
// removes afterwards. Tests may therefore reuse file names and compare the complete folder
// listing.
class Json : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }
    QStringList entries() const
    {
        // Hidden entries are included so that a leftover temporary file with a leading dot would
        // show up too. QDir sorts by name, which lets tests compare the list directly.
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QTemporaryDir dir;
};

TEST_F(Json, MembersMatchWithoutRegardToCase)
{
    TJson doc = TJson::parse(R"({"Port":9000,"uploadDir":"up/"})");
    // Stops the test on a null pointer, because the next line dereferences the result.
    ASSERT_NE(vnJsonFind(doc, "port"), nullptr);
    EXPECT_EQ(*vnJsonFind(doc, "PORT"), 9000);
    EXPECT_TRUE(vnJsonHas(doc, "UPLOADDIR"));
    EXPECT_FALSE(vnJsonHas(doc, "missing"));
    EXPECT_TRUE(vnJsonGet(doc, "missing").is_null());
    EXPECT_EQ(vnJsonGet(doc, "uploaddir"), "up/");

    // An existing member keeps its spelling; a new one is appended last.
    vnJsonMember(doc, "PORT") = 8080;
    vnJsonMember(doc, "Expire") = 60;
    // Comparing the printed text checks the member order as well as the values: "Expire" comes
    // after "uploadDir" although it sorts before it.
    EXPECT_EQ(vnJsonToText(doc), QString(R"({"Port":8080,"uploadDir":"up/","Expire":60})"));

    EXPECT_TRUE(vnJsonErase(doc, "uploaddir"));
    EXPECT_FALSE(vnJsonErase(doc, "uploaddir"));
    EXPECT_EQ(vnJsonToText(doc), QString(R"({"Port":8080,"Expire":60})"));

    // Lookups on something that is no object find nothing instead of throwing.
    EXPECT_EQ(vnJsonFind(TJson::array({1, 2}), "a"), nullptr);
    EXPECT_EQ(vnJsonFind(TJson(), "a"), nullptr);
    // A default TJson is null, and asking for a member turns it into an object.
    TJson empty;
    vnJsonMember(empty, "a") = 1;
    EXPECT_TRUE(empty.is_object());
}

TEST_F(Json, TextToJsonKeepsOnlyObjectsArraysAndNull)
{
    struct Case { const char* text; const char* printed; };
    // Scalars, broken text and text with something behind the document all give an empty object,
    // while null stays null. The result alone therefore does not tell invalid text from a real
    // "{}"; vnIsJsonDoc does.
    const Case cases[] = {
        {R"({"b":1,"a":[true,null]})", R"({"b":1,"a":[true,null]})"},
        {" [1, \"x\"] ", R"([1,"x"])"},
        {"null", "null"},
        {"42", "{}"},
        {"\"text\"", "{}"},
        {"", "{}"},
        {"{\"a\":", "{}"},
        {"plain hint text", "{}"},
        {R"({"a":1} trailing)", "{}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(vnJsonToText(vnTextToJson(QString::fromUtf8(c.text))), QString::fromUtf8(c.printed));
    }
}

TEST_F(Json, NonAsciiTextSurvivesTheUtf8Documents)
{
    const QString text = QString::fromUtf8(R"({"名":"中文 é 😀"})");
    const TJson doc = vnTextToJson(text);
    EXPECT_EQ(vnJsonStr(doc, "名", {}), QString::fromUtf8("中文 é 😀"));
    EXPECT_EQ(vnJsonToText(doc), text);
}

TEST_F(Json, IsJson)
{
    struct Case { const char* text; bool json; };
    // Blanks around the document are fine, but there must be exactly one document, and it must be
    // an object, an array or null. "1" and "true" are valid JSON and still refused.
    const Case cases[] = {
        {"{}", true}, {" {\"a\":1} ", true}, {"[]", true}, {"null", true}, {" null ", true},
        {"", false}, {"   ", false}, {"1", false}, {"\"s\"", false}, {"true", false},
        {"{", false}, {"{\"a\":1", false}, {"{} {}", false}, {"nullx", false},
        {" [1,{\"b\":[null]}]\n", true}, {"{\"m\":\"event\",\"i\":12,\"c\":\"button1\"}", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(vnIsJson(QString::fromUtf8(c.text)), c.json);
        // The one-parse form says the same and gives the document the two steps gave.
        TJson doc;
        EXPECT_EQ(vnIsJsonDoc(QString::fromUtf8(c.text), doc), c.json);
        if (c.json)
            EXPECT_EQ(doc, vnTextToJson(QString::fromUtf8(c.text)));
    }
    // The brackets are balanced, so depth is the one reason to refuse this text: it goes a single
    // level past kVnJsonMaxDepth.
    const QString deep = QString(kVnJsonMaxDepth + 1, QLatin1Char('[')) + QString(kVnJsonMaxDepth + 1, QLatin1Char(']'));
    TJson doc;
    EXPECT_FALSE(vnIsJsonDoc(deep, doc));
    EXPECT_FALSE(vnIsJson(deep));
}

TEST_F(Json, IntReadsNumbersTextsAndDefaults)
{
    // Fractions are rounded, whether they come as number or text: 2.6 gives 3, and "2.5" gives 3,
    // not the even neighbour 2. The value of "u" is above 2147483647, the largest 32-bit int.
    const TJson doc = TJson::parse(R"({"n":8090,"t":"8090","s":" -12 ","f":2.6,"ft":"2.5",
        "b":true,"nil":null,"neg":-3,"u":4000000000})");
    struct Case { const char* key; int expected; };
    const Case cases[] = {
        {"n", 8090}, {"N", 8090}, {"t", 8090}, {"s", -12}, {"f", 3}, {"ft", 3},
        {"b", 1}, {"nil", 7}, {"missing", 7}, {"neg", -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(vnJsonInt(doc, c.key, 7), c.expected);
    }
    // A document that is no object counts as one without the member, so the default comes back.
    EXPECT_EQ(vnJsonInt(TJson(), "n", 5), 5);
    EXPECT_EQ(vnJsonInt(TJson::array({1}), "n", 5), 5);
    // A number too large for int must throw and not wrap round to a negative value.
    EXPECT_THROW(vnJsonInt(doc, "u", 0), std::out_of_range);
}

TEST_F(Json, IntThrowsOnTextThatIsNoNumber)
{
    // A member that is present but unreadable throws and does not fall back to the default, unlike
    // a missing or null one. "12abc" is not read as 12, and an empty text is an error too.
    const TJson doc = TJson::parse(R"({"a":"abc","e":"","m":"12abc","o":{"x":1},"r":[1]})");
    for (const char* key : {"a", "e", "m", "o", "r"}) {
        SCOPED_TRACE(key);
        EXPECT_THROW(vnJsonInt(doc, key, 0), std::invalid_argument);
    }
}

TEST_F(Json, StrReadsTextAndDefaults)
{
    // Values that are no text come back as their compact JSON print, objects included; null is
    // treated like a missing member.
    const TJson doc = TJson::parse(R"({"s":"abc","n":12,"b":false,"nil":null,"o":{"x":1}})");
    EXPECT_EQ(vnJsonStr(doc, "S", "d"), "abc");
    EXPECT_EQ(vnJsonStr(doc, "n", "d"), "12");
    EXPECT_EQ(vnJsonStr(doc, "b", "d"), "false");
    EXPECT_EQ(vnJsonStr(doc, "nil", "d"), "d");
    EXPECT_EQ(vnJsonStr(doc, "missing", "d"), "d");
    EXPECT_EQ(vnJsonStr(doc, "o", "d"), R"({"x":1})");
    EXPECT_EQ(vnJsonStr(TJson(), "s", "d"), "d");
}

TEST_F(Json, CombineJoinsTwoObjectTexts)
{
    struct Case { const char* a; const char* b; const char* joined; };
    // The blanks inside the braces survive: " { } " and "{ }" give "{  }", with one blank from
    // each side. A comma is expected just where both sides have members. When one side is no
    // object the other is returned, and when neither is, the first.
    const Case cases[] = {
        {"{}", R"({"x":1})", R"({"x":1})"},
        {R"({"a":1})", R"({"x":1})", R"({"a":1,"x":1})"},
        {R"({"a":1})", "{}", R"({"a":1})"},
        {" { } ", "{ }", "{  }"},
        {"{}", "{}", "{}"},
        {R"( {"a":1} )", R"( {"x":{"y":2}} )", R"({"a":1,"x":{"y":2}})"},
        {"not json", R"({"x":1})", R"({"x":1})"},
        {R"({"a":1})", "not json", R"({"a":1})"},
        {"neither", "nor", "neither"},
        // Arrays and null cannot be joined member-wise: the object side wins.
        {"[1]", R"({"x":1})", R"({"x":1})"},
        {R"({"a":1})", "null", R"({"a":1})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " + " + c.b);
        const QString joined = vnCombineJson(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        EXPECT_EQ(joined, QString::fromUtf8(c.joined));
        // "neither" comes back unchanged and is no JSON, so validity is checked just for results
        // that start with a brace.
        if (joined.startsWith(QLatin1Char('{')))
            EXPECT_TRUE(vnIsJson(joined));
    }
}


TEST_F(Json, LoadMissingFileLeavesDocumentUntouched)
{
    TJson doc = TJson::parse(R"({"keep":1})");
    // The result -1 means there was no file to read, and the caller's document, perhaps holding
    // defaults, must stay as it was.
    EXPECT_EQ(vnLoadJsonFile(doc, path("absent.json")), -1);
    EXPECT_EQ(doc["keep"], 1);
    // A folder is not a file either.
    EXPECT_EQ(vnLoadJsonFile(doc, dir.path()), -1);
    EXPECT_EQ(doc["keep"], 1);
}

TEST_F(Json, LoadInvalidFileGivesEmptyObjectAndTheReason)
{
    writeAll(path("bad.json"), "{\"port\": 80,");
    TJson doc = TJson::parse(R"({"keep":1})");
    QString why;
    // The result is 0 even though the content is broken, so a caller has to look at the reason
    // text to notice it. The old members are gone by then: the document is an empty object.
    EXPECT_EQ(vnLoadJsonFile(doc, path("bad.json"), &why), 0);
    EXPECT_EQ(doc, TJson::object());
    EXPECT_FALSE(why.isEmpty());

    writeAll(path("scalar.json"), "42");
    // Cleared so that the check below sees the reason of the second load and not what the first
    // one left.
    why.clear();
    EXPECT_EQ(vnLoadJsonFile(doc, path("scalar.json"), &why), 0);
    EXPECT_EQ(doc, TJson::object());
    EXPECT_FALSE(why.isEmpty());
}

TEST_F(Json, LoadReadsUtf8WithOrWithoutByteOrderMark)
{
    // The first three bytes are the UTF-8 byte order mark and the last three are U+4E2D. A hex
    // escape in C++ runs on over further hex digits; here a brace and a quote end it.
    writeAll(path("bom.json"), "\xEF\xBB\xBF{\"title\":\"\xE4\xB8\xAD\"}");
    TJson doc;
    QString why;
    EXPECT_EQ(vnLoadJsonFile(doc, path("bom.json"), &why), 0);
    EXPECT_TRUE(why.isEmpty()) << why.toStdString();
    EXPECT_EQ(vnJsonStr(doc, "Title", {}), QString(QChar(0x4E2D)));
}

TEST_F(Json, SaveWritesCompactOrOneMemberPerLine)
{
    const TJson doc = TJson::parse(R"({"port":9000,"name":"中","list":[1,2]})");
    vnSaveJsonFile(doc, path("c.json"), true);
    // The compact form has no line break at its end, whereas the indented one below closes with a
    // newline and indents by two blanks.
    EXPECT_EQ(readAll(path("c.json")), QByteArray(R"({"port":9000,"name":"中","list":[1,2]})"));

    vnSaveJsonFile(doc, path("i.json"), false);
    const QByteArray indented = readAll(path("i.json"));
    EXPECT_EQ(indented, QByteArray("{\n  \"port\": 9000,\n  \"name\": \"中\",\n  \"list\": [\n    1,\n    2\n  ]\n}\n"));

    TJson back;
    EXPECT_EQ(vnLoadJsonFile(back, path("i.json")), 0);
    EXPECT_EQ(back, doc);
    EXPECT_EQ(entries(), QStringList({"c.json", "i.json"}));
}

TEST_F(Json, SaveReplacesWholeFileAndLeavesNoTemporary)
{
    // The old content is far longer than the new, so a save that wrote over it without cutting the
    // file would leave some of the x characters behind.
    writeAll(path("config.json"), QByteArray(4096, 'x'));
    vnSaveJsonFile(TJson::parse(R"({"a":1})"), path("config.json"), true);
    EXPECT_EQ(readAll(path("config.json")), QByteArray(R"({"a":1})"));
    EXPECT_EQ(entries(), QStringList({"config.json"}));
}

TEST_F(Json, FailedSaveThrowsAndKeepsOldContent)
{
    // A name this long leaves no room for the temporary file's suffix, so writing fails
    // before the target is touched (and does so even for root).
    const QString name = QString(250, QLatin1Char('c'));
    writeAll(path(name), "{\"old\":true}");
    EXPECT_THROW(vnSaveJsonFile(TJson::parse(R"({"new":1})"), path(name), true), std::runtime_error);
    EXPECT_EQ(readAll(path(name)), QByteArray("{\"old\":true}"));
    EXPECT_EQ(entries(), QStringList({name}));

    // Saving does not create missing folders, so a caller has to make them first, for instance
    // with vnForceDirectories.
    EXPECT_THROW(vnSaveJsonFile(TJson::object(), path("no/such/folder/x.json"), true), std::runtime_error);
}

TEST_F(Json, FileTimeHasTwoSecondResolution)
{
    writeAll(path("a.txt"), "x");
    QFile f(path("a.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QDateTime stamp(QDate(2024, 3, 5), QTime(10, 20, 31, 789));
    ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    // The access time is set as well, so that selector 2 has a known answer. Selector 1 reads the
    // modification time and 0 the creation time.
    ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileAccessTime));
    f.close();

    // The time is cut down, not rounded to the nearest: 31.789 seconds becomes 30, not 32.
    const QDateTime even(QDate(2024, 3, 5), QTime(10, 20, 30));
    EXPECT_EQ(vnFileTime(path("a.txt"), 1), even);
    EXPECT_EQ(vnFileTime(path("a.txt"), 2), even);
    EXPECT_EQ(vnFileTime(path("a.*"), 1), even);
    // The test does not set the creation time, so it can check just the form of the value: whole
    // and even seconds.
    const QDateTime created = vnFileTime(path("a.txt"), 0);
    ASSERT_TRUE(created.isValid());
    EXPECT_EQ(created.time().msec(), 0);
    EXPECT_EQ(created.time().second() % 2, 0);

    EXPECT_FALSE(vnFileTime(path("b.txt"), 1).isValid());
    EXPECT_FALSE(vnFileTime(path("z*.txt"), 1).isValid());
}

TEST_F(Json, DirectoryTestAndCreation)
{
    const QString deep = path("one/two/three");
    EXPECT_FALSE(vnDirectoryExists(deep));
    EXPECT_TRUE(vnForceDirectories(deep));
    EXPECT_TRUE(vnDirectoryExists(deep));
    // Asking again for a folder that already exists succeeds too, so callers need not test for it
    // first.
    EXPECT_TRUE(vnForceDirectories(deep));
    writeAll(path("file"), "x");
    EXPECT_FALSE(vnDirectoryExists(path("file")));
    EXPECT_FALSE(vnDirectoryExists(QString()));
    EXPECT_FALSE(vnForceDirectories(QString()));
    EXPECT_EQ(vnIfThen(true, "a", "b"), "a");
    EXPECT_EQ(vnIfThen(false, "a", "b"), "b");
}

namespace {

// Alternates arrays and objects from the outside in, so nested(3) is [{"k":[0]}] and nested(0) is
// just the inner text. The second loop runs backwards to close the levels in reverse order.
std::string nested(int depth, const std::string& inner = "0")
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += (i % 2) ? "{\"k\":" : "[";
    text += inner;
    for (int i = depth - 1; i >= 0; --i)
        text += (i % 2) ? "}" : "]";
    return text;
}

} // namespace

TEST_F(Json, NestingIsBoundedForEveryDocumentFromOutside)
{
    const int limit = kVnJsonMaxDepth;
    // The limit itself is accepted and one level more is refused. The prefix {"m": is five
    // characters long, so the subtraction keeps that text at exactly 1 << 20 characters.
    struct Case {
        std::string text;
        bool parses;
    } cases[] = {
        {nested(limit), true},
        {nested(limit + 1), false},
        {std::string(1 << 20, '['), false},                    // never closed, far too deep
        {"{\"m\":" + std::string((1 << 20) - 5, '['), false},  // the shape that once ended the server
        {nested(limit + 1).substr(0, 200), false},              // deep and cut short
        {"[1,2,{\"a\":[]}]", true},
        {"", false},
        {"[1,]", false},
    };
    for (const Case& c : cases) {
        // Some texts are a megabyte long, so the trace shows just their start.
        SCOPED_TRACE(c.text.substr(0, 40));
        TJson doc;
        std::string error;
        EXPECT_EQ(vnParseJson(c.text, doc, &error), c.parses);
        EXPECT_EQ(vnAcceptJson(c.text), c.parses);
        const QString q = QString::fromStdString(c.text);
        EXPECT_EQ(vnIsJson(q), c.parses);
        if (c.parses) {
            EXPECT_TRUE(error.empty());
            // A copy, a print and a comparison of the deepest value accepted all work.
            const TJson copy = doc;
            EXPECT_EQ(copy, doc);
            EXPECT_EQ(vnTextToJson(vnJsonToText(copy)), doc);
        } else {
            // After a refusal the document is in the discarded state, which is not the same as
            // null or empty. vnTextToJson hides this from its callers by returning an empty
            // object.
            EXPECT_TRUE(doc.is_discarded());
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(vnTextToJson(q), TJson::object());
        }
    }
    // The server's own documents allow more room, still bounded.
    TJson doc;
    // The last argument replaces the default limit, and the error pointer may be null when the
    // reason is of no interest.
    EXPECT_TRUE(vnParseJson(nested(kVnJsonDocMaxDepth), doc, nullptr, kVnJsonDocMaxDepth));
    std::string error;
    EXPECT_FALSE(vnParseJson(nested(kVnJsonDocMaxDepth + 1), doc, &error, kVnJsonDocMaxDepth));
    // The word "deeper" tells a depth refusal from an ordinary syntax error; the file test below
    // looks for it as well.
    EXPECT_NE(error.find("deeper"), std::string::npos);
}

TEST_F(Json, LoadRefusesAFileNestedTooDeep)
{
    // The object around the nested value adds one level, so the file lies two levels past
    // kVnJsonDocMaxDepth.
    writeAll(path("deep.json"), QByteArray::fromStdString("{\"port\":" + nested(kVnJsonDocMaxDepth + 1) + "}"));
    // Starts as an array so that the later comparison proves the document was replaced by an empty
    // object.
    TJson doc = TJson::array();
    QString error;
    EXPECT_EQ(vnLoadJsonFile(doc, path("deep.json"), &error), 0);
    EXPECT_EQ(doc, TJson::object());
    EXPECT_TRUE(error.contains(QLatin1String("deeper"))) << error.toStdString();
}
