// The cipher that keeps connection strings of "secret" accounts unreadable in config.json.
// Stored text: hexadecimal (upper case) of Base64 (CR LF after every 76 characters) of AES-128
// ECB cipher bytes; the plain text is UTF-8 with CR LF line breaks and a fill of 1 to 16 bytes.
// The stored text is a file format: any change here makes existing config.json files unreadable.
#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

// Stored text whose cipher bytes are not whole 16-byte blocks.
class EVnCipherError : public std::runtime_error
{
public:
    EVnCipherError() : std::runtime_error("Invalid buffer size for decryption") {}
};

// Hexadecimal digits whose bytes are not valid UTF-8.
class EVnEncodingError : public std::runtime_error
{
public:
    EVnEncodingError()
        : std::runtime_error("No mapping for the Unicode character exists in the target multi-byte code page.")
    {}
};

// The pass phrase every caller uses: the environment variable VORNA_PASSPHRASE when it is set
// and not empty, else the built-in value (so texts stored by older copies stay readable).
QString vnPassPhrase();

// Plain text to stored text. Never fails; the empty text gives the empty text.
QString vnEncrypt(const QString& plain, const QString& passPhrase);
// Stored text to plain text (CR LF line breaks). Throws EVnCipherError when the cipher bytes are
// not whole blocks and EVnEncodingError when the hexadecimal digits are not UTF-8. A wrong pass
// phrase gives a wrong text or the empty text, never an error.
QString vnDecrypt(const QString& stored, const QString& passPhrase);

// --- the layers below, for tests ---
// Every line break becomes CR LF; a text without CR and LF is returned as it is.
QString vnNormalizeLineBreaks(const QString& text);
// 16 key bytes: the pass phrase (line breaks normalised) as bytes, cut or filled with zeros.
QByteArray vnCipherKey(const QString& passPhrase);
// AES-128 ECB over whole 16-byte blocks, no padding.
QByteArray vnAesEcb(const QByteArray& key16, const QByteArray& blocks, bool encrypt);
