// Connection-string cipher. AES comes from libcrypto; the fill, Base64 line layout and the
// hexadecimal wrapping are ours and must stay exactly as they are.
#include "vnCipher.h"

#include <QRandomGenerator>
#include <QStringDecoder>

#include <openssl/evp.h>

#include <memory>

namespace {

// Default of VORNA_PASSPHRASE. Changing it makes every stored text unreadable.
const char kBuiltinPassPhrase[] = "VornaSrv@25";

constexpr int kBlock = 16;
constexpr int kBase64Line = 76;

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, nothing cut short.
bool isValidUtf8(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        unsigned cp;
        unsigned minimum;
        if ((c & 0xE0) == 0xC0) {
            extra = 1; cp = c & 0x1F; minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2; cp = c & 0x0F; minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3; cp = c & 0x07; minimum = 0x10000;
        } else {
            return false;
        }
        if (i + extra >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

QByteArray base64WithLineBreaks(const QByteArray& bytes)
{
    const QByteArray plain = bytes.toBase64();
    QByteArray out;
    out.reserve(plain.size() + plain.size() / kBase64Line * 2);
    for (qsizetype i = 0; i < plain.size(); i += kBase64Line) {
        if (i > 0)
            out.append("\r\n");
        out.append(plain.mid(i, kBase64Line));
    }
    return out;
}

// Hexadecimal pairs up to half the length; reading stops at the first pair that is not two
// hexadecimal digits, and the bytes not read stay zero.
QByteArray bytesFromHex(const QString& stored)
{
    const QByteArray ascii = stored.toLatin1();
    QByteArray bytes(ascii.size() / 2, '\0');
    for (qsizetype k = 0; k < bytes.size(); ++k) {
        const int h = hexValue(ascii[2 * k]);
        const int l = hexValue(ascii[2 * k + 1]);
        // toLatin1 turns characters above U+00FF into '?', which is no digit either.
        if (h < 0 || l < 0 || stored.at(2 * k).unicode() > 0xFF || stored.at(2 * k + 1).unicode() > 0xFF)
            break;
        bytes[k] = char(h * 16 + l);
    }
    return bytes;
}

struct CipherCtxDeleter
{
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

} // namespace

QString vnPassPhrase()
{
    const QString fromEnv = qEnvironmentVariable("VORNA_PASSPHRASE");
    return fromEnv.isEmpty() ? QString::fromLatin1(kBuiltinPassPhrase) : fromEnv;
}

QString vnNormalizeLineBreaks(const QString& text)
{
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    s.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return s;
}

QByteArray vnCipherKey(const QString& passPhrase)
{
    // Linux has no ANSI code page; UTF-8 gives the same bytes for the ASCII pass phrase.
    QByteArray key = vnNormalizeLineBreaks(passPhrase).toUtf8().left(kBlock);
    key.append(QByteArray(kBlock - key.size(), '\0'));
    return key;
}

QByteArray vnAesEcb(const QByteArray& key16, const QByteArray& blocks, bool encrypt)
{
    if (key16.size() != kBlock || blocks.size() % kBlock != 0)
        throw std::invalid_argument("AES needs a 16-byte key and whole 16-byte blocks");
    if (blocks.isEmpty())
        return QByteArray();
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter> ctx(EVP_CIPHER_CTX_new());
    QByteArray out(blocks.size() + kBlock, '\0');
    int written = 0;
    int last = 0;
    const auto* key = reinterpret_cast<const unsigned char*>(key16.constData());
    if (!ctx
        || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, key, nullptr, encrypt ? 1 : 0) != 1
        || EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1
        || EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                            reinterpret_cast<const unsigned char*>(blocks.constData()),
                            int(blocks.size())) != 1
        || EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + written,
                              &last) != 1)
        throw std::runtime_error("AES transform failed");
    out.truncate(written + last);
    return out;
}

QString vnEncrypt(const QString& plain, const QString& passPhrase)
{
    QByteArray bytes = vnNormalizeLineBreaks(plain).toUtf8();
    if (bytes.isEmpty())
        return QString();

    // Fill of p bytes of value p (1..16); from p = 3 on, one byte between the first and the
    // last carries a random value 0..254 instead.
    const int fill = kBlock - int(bytes.size() % kBlock);
    const qsizetype fillStart = bytes.size();
    bytes.append(QByteArray(fill, char(fill)));
    if (fill >= 3) {
        QRandomGenerator* rng = QRandomGenerator::global();
        const int at = 1 + int(rng->bounded(fill - 2));
        bytes[fillStart + at] = char(rng->bounded(255));
    }

    const QByteArray cipher = vnAesEcb(vnCipherKey(passPhrase), bytes, true);
    return QString::fromLatin1(base64WithLineBreaks(cipher).toHex().toUpper());
}

QString vnDecrypt(const QString& stored, const QString& passPhrase)
{
    const QByteArray base64 = bytesFromHex(stored);
    if (!isValidUtf8(base64))
        throw EVnEncodingError();
    // The lenient decoder skips everything outside the alphabet: line breaks, zeros and "=".
    const QByteArray cipher = QByteArray::fromBase64(base64);
    if (cipher.size() % kBlock != 0)
        throw EVnCipherError();
    if (cipher.isEmpty())
        return QString();

    QByteArray plain = vnAesEcb(vnCipherKey(passPhrase), cipher, false);
    const unsigned char v = static_cast<unsigned char>(plain.back());
    // Only the last fill byte is examined; 0 or 16 and more drop the whole last block.
    plain.chop(v >= 1 && v <= 15 ? v : kBlock);
    if (!isValidUtf8(plain))
        return QString();
    // A leading U+FEFF is part of the text, not a byte-order mark to drop.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return vnNormalizeLineBreaks(utf8.decode(plain));
}
