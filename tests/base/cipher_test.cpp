// Connection-string cipher: the AES layer, the stored-text format and its failures.
#include "accounts/vnCipher.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

const QString kPhrase = QStringLiteral("VornaSrv@25");

QByteArray hex(const char* digits) { return QByteArray::fromHex(digits); }

// The stored text of raw plain-text blocks (fill included), bypassing vnEncrypt's fill.
QString storeBlocks(const QByteArray& blocks)
{
    const QByteArray cipher = vnAesEcb(vnCipherKey(kPhrase), blocks, true);
    return QString::fromLatin1(cipher.toBase64().toHex().toUpper());
}

} // namespace

TEST(Cipher, AesMatchesFips197Vector)
{
    const QByteArray key = hex("000102030405060708090a0b0c0d0e0f");
    const QByteArray plain = hex("00112233445566778899aabbccddeeff");
    const QByteArray cipher = hex("69c4e0d86a7b0430d8cdb78070b4c55a");
    EXPECT_EQ(vnAesEcb(key, plain, true), cipher);
    EXPECT_EQ(vnAesEcb(key, cipher, false), plain);
    // ECB: equal blocks give equal cipher blocks.
    EXPECT_EQ(vnAesEcb(key, plain + plain, true), cipher + cipher);
}

TEST(Cipher, KeyIsPassPhraseCutOrFilledToSixteenBytes)
{
    EXPECT_EQ(vnCipherKey(kPhrase), QByteArray("VornaSrv@25") + QByteArray(5, '\0'));
    EXPECT_EQ(vnCipherKey("0123456789abcdefXYZ"), QByteArray("0123456789abcdef"));
    EXPECT_EQ(vnCipherKey(""), QByteArray(16, '\0'));
    EXPECT_EQ(vnCipherKey("a\nb"), QByteArray("a\r\nb") + QByteArray(12, '\0'));
}

TEST(Cipher, LineBreaksBecomeCrLf)
{
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"", ""}, {"plain", "plain"}, {"a\nb", "a\r\nb"}, {"a\rb", "a\r\nb"},
        {"a\r\nb", "a\r\nb"}, {"a\n\rb", "a\r\nb"}, {"a\n\nb", "a\r\n\r\nb"},
        {"\r\r\n", "\r\n\r\n"}, {"end\n", "end\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(vnNormalizeLineBreaks(c.in), QString(c.out));
    }
}

TEST(Cipher, KnownStoredTextsStayReadable)
{
    // Written by an independent AES-128-ECB tool with fills of 2 and 1 bytes (no random byte),
    // so they pin the whole stored format: key, fill, Base64 lines and hexadecimal.
    struct Case { const char* plain; const char* stored; };
    const Case cases[] = {
        {"Data Source=x;", "5471674654764F5555697763375443507A4D2B6A61773D3D"},
        {"DriverID=PG;Server=127.0.0.1;Database=vorna;User_Name=app;Pwd=x",
         "7A536F72683862537249514339626C7262574E5342416E34784F51644D6C4C39463972656164667A38424"
         "94A2F61774E702F68456B4A695A564C334B4B5A3838373562536A492B75527741640D0A416A674B667A7A"
         "594C673D3D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(vnEncrypt(c.plain, kPhrase), QString(c.stored));
        EXPECT_EQ(vnDecrypt(c.stored, kPhrase), QString(c.plain));
        EXPECT_EQ(vnDecrypt(QString(c.stored).toLower(), kPhrase), QString(c.plain));
    }
}

TEST(Cipher, RoundTripsAndStoredLengths)
{
    struct Case { QString plain; QString back; int hexDigits; };
    const Case cases[] = {
        {"", "", 0},
        {"x", "x", 48},
        {"123456789012345", "123456789012345", 48},        // 15 bytes: one block
        {"1234567890123456", "1234567890123456", 88},      // 16 bytes: a whole block of fill
        {"12345678901234567", "12345678901234567", 88},
        {"a\nb\nc", "a\r\nb\r\nc", 48},                     // lone LF comes back as CR LF
        {"a\r\nb", "a\r\nb", 48},
        {QString::fromUtf8("密码=中文é😀"), QString::fromUtf8("密码=中文é😀"), 88}, // 19 bytes
        {QString(QChar(0xFEFF)) + "bom", QString(QChar(0xFEFF)) + "bom", 48},
        // 100 bytes: 112 cipher bytes, 152 Base64 characters in two lines of 76.
        {QString(100, 'p'), QString(100, 'p'), 2 * (152 + 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain.toStdString());
        const QString stored = vnEncrypt(c.plain, kPhrase);
        EXPECT_EQ(stored.size(), c.hexDigits);
        EXPECT_EQ(vnDecrypt(stored, kPhrase), c.back);
        EXPECT_EQ(vnDecrypt(stored.toLower(), kPhrase), c.back);
    }
}

TEST(Cipher, StoredTextLayout)
{
    for (int length : {1, 13, 14, 15, 16, 31, 57, 58, 200, 1000}) {
        SCOPED_TRACE(length);
        const QString stored = vnEncrypt(QString(length, 'k'), kPhrase);
        EXPECT_EQ(stored, stored.toUpper());
        const QByteArray base64 = QByteArray::fromHex(stored.toLatin1());
        const QList<QByteArray> lines = base64.split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            const bool lastLine = i + 1 == lines.size();
            const QByteArray line = lastLine ? lines[i] : lines[i].chopped(1);
            EXPECT_TRUE(lastLine || lines[i].endsWith('\r')) << "line " << i;
            EXPECT_EQ(line.size(), lastLine ? line.size() : 76) << "line " << i;
            EXPECT_GT(line.size(), 0);
            EXPECT_LE(line.size(), 76);
            EXPECT_FALSE(line.contains('\r'));
        }
        // Fill: 1 to 16 bytes; first and last fill bytes carry the fill count.
        const QByteArray plain = vnAesEcb(vnCipherKey(kPhrase), QByteArray::fromBase64(base64), false);
        const int fill = 16 - length % 16;
        ASSERT_EQ(plain.size(), length + fill);
        EXPECT_EQ(plain.left(length), QByteArray(length, 'k'));
        EXPECT_EQ(int(plain[length]), fill);
        EXPECT_EQ(int(plain.back()), fill);
    }
}

TEST(Cipher, TwoEncryptionsMayDifferAndBothDecipher)
{
    QSet<QString> seen;
    for (int i = 0; i < 20; ++i) {
        const QString stored = vnEncrypt("pwd", kPhrase); // fill of 13: one random byte
        EXPECT_EQ(vnDecrypt(stored, kPhrase), "pwd");
        seen.insert(stored);
    }
    EXPECT_GT(seen.size(), 1);
    // Fills of 1 and 2 bytes have no room for the random byte.
    EXPECT_EQ(vnEncrypt("123456789012345", kPhrase), vnEncrypt("123456789012345", kPhrase));
    EXPECT_EQ(vnEncrypt("12345678901234", kPhrase), vnEncrypt("12345678901234", kPhrase));
}

TEST(Cipher, WrongLengthFailsWithItsOwnError)
{
    // 15 cipher bytes, and a whole block plus one byte.
    const QStringList bad = {
        QString::fromLatin1(QByteArray(15, 'x').toBase64().toHex()),
        QString::fromLatin1(QByteArray(17, 'x').toBase64().toHex()),
    };
    for (const QString& stored : bad) {
        SCOPED_TRACE(stored.toStdString());
        try {
            vnDecrypt(stored, kPhrase);
            ADD_FAILURE() << "no error";
        } catch (const EVnCipherError& e) {
            EXPECT_STREQ(e.what(), "Invalid buffer size for decryption");
        }
    }
    // A stored text cut in the middle of its Base64.
    const QString stored = vnEncrypt(QString(40, 'c'), kPhrase);
    EXPECT_THROW(vnDecrypt(stored.left(stored.size() - 8), kPhrase), EVnCipherError);
}

TEST(Cipher, HexThatIsNotUtf8FailsWithEncodingError)
{
    EXPECT_THROW(vnDecrypt("FF41", kPhrase), EVnEncodingError);
    EXPECT_THROW(vnDecrypt("C0AF", kPhrase), EVnEncodingError); // overlong "/"
    EXPECT_THROW(vnDecrypt("E4B8", kPhrase), EVnEncodingError); // cut short
}

TEST(Cipher, HexReadingStopsAtFirstBadPairAndIgnoresOddDigit)
{
    const QString stored = vnEncrypt("secret", kPhrase);
    EXPECT_EQ(vnDecrypt(stored + "7", kPhrase), "secret");
    EXPECT_EQ(vnDecrypt(stored + "ZZ4142", kPhrase), "secret");
    EXPECT_EQ(vnDecrypt(stored + QChar(0x4E2D) + "4", kPhrase), "secret");
    EXPECT_EQ(vnDecrypt("", kPhrase), "");
    EXPECT_EQ(vnDecrypt("ZZ", kPhrase), "");
    // Line breaks, zero bytes and "=" inside the Base64 are skipped.
    const QByteArray base64 = QByteArray::fromHex(stored.toLatin1());
    const QByteArray noisy = base64.left(8) + "\r\n=\0" + base64.mid(8);
    EXPECT_EQ(vnDecrypt(QString::fromLatin1(QByteArray(noisy.constData(), noisy.size()).toHex()), kPhrase),
              "secret");
}

TEST(Cipher, LastFillByteDecidesWhatIsKept)
{
    const QByteArray first("0123456789ABCDEF");
    const QByteArray body("lastblock!.....");    // 15 bytes before the examined last byte
    struct Case { int last; QString kept; };
    const Case cases[] = {
        {1, "0123456789ABCDEFlastblock!....."},  // keep 16 - v bytes of the last block
        {5, "0123456789ABCDEFlastblock!."},
        {15, "0123456789ABCDEFl"},
        {0, "0123456789ABCDEF"},                // 0, 16 and more drop the whole last block
        {16, "0123456789ABCDEF"},
        {200, "0123456789ABCDEF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        EXPECT_EQ(vnDecrypt(storeBlocks(first + body + char(c.last)), kPhrase), c.kept);
    }
}

TEST(Cipher, WrongPassPhraseGivesWrongOrEmptyTextWithoutError)
{
    const QString stored = vnEncrypt(QString::fromUtf8("Password=中文密码"), kPhrase);
    QString back;
    EXPECT_NO_THROW(back = vnDecrypt(stored, "another@one"));
    EXPECT_NE(back, QString::fromUtf8("Password=中文密码"));
    // A block whose text is not UTF-8 gives the empty text.
    EXPECT_EQ(vnDecrypt(storeBlocks(QByteArray("\xFF\xFEnot utf8") + QByteArray(6, 6)), kPhrase), "");
}

TEST(Cipher, PassPhraseComesFromEnvironmentWithBuiltInDefault)
{
    const QByteArray saved = qgetenv("VORNA_PASSPHRASE");
    qunsetenv("VORNA_PASSPHRASE");
    EXPECT_EQ(vnPassPhrase(), kPhrase);
    qputenv("VORNA_PASSPHRASE", "");
    EXPECT_EQ(vnPassPhrase(), kPhrase);
    qputenv("VORNA_PASSPHRASE", "Site@Secret1");
    EXPECT_EQ(vnPassPhrase(), "Site@Secret1");
    EXPECT_EQ(vnDecrypt(vnEncrypt("x", vnPassPhrase()), "Site@Secret1"), "x");
    if (saved.isNull())
        qunsetenv("VORNA_PASSPHRASE");
    else
        qputenv("VORNA_PASSPHRASE", saved);
}
