// A mutation fuzzer over the multipart decoder with a fixed seed: thousands of damaged bodies
// must give parts or EVnFormDataError, never a crash or a read outside the body (the test is
// built with the address and undefined-behaviour sanitizers where the compiler has them).
#include "vnMultipart.h"

#include <gtest/gtest.h>

#include <random>

namespace {

QByteArray seedBody(int which)
{
    switch (which % 4) {
    case 0:
        return "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.png\"\r\n"
               "Content-Type: image/png\r\n\r\n\x89PNG\r\n\x1a\n\0\0\r\n--b--\r\n";
    case 1:
        return "pre\r\n--b\r\nContent-Disposition: form-data; name=x\r\n\r\n1\r\n--b\r\n"
               "Content-Disposition: form-data; name=\"file\"; filename*=UTF-8''%E4%B8%AD; filename=\"&#20013;\"\r\n"
               "\r\nzz\r\n--b--";
    case 2:
        return "--b \t\r\n\r\n\r\n--b\r\nContent-Disposition: ; ; name=\"\\\"; filename=\"&#x110000;&#;&amp\"\r\n\r\n\r\n--b--";
    default:
        return "--b\r\nContent-Disposition: form-data; name=\"f\"; filename*=x''%zz%4\r\n\r\n--b\r\n--b--";
    }
}

QByteArray mutate(QByteArray data, std::mt19937& rng)
{
    static const char* const tokens[] = {"\r\n", "--b", "\r\n--b", "--", "\"", ";", "=", "&#", "%", "\r\n\r\n",
                                         "filename*=", "name=", "'"};
    const int steps = 1 + int(rng() % 6);
    for (int s = 0; s < steps; ++s) {
        const int size = int(data.size());
        const int at = size ? int(rng() % (size + 1)) : 0;
        switch (rng() % 6) {
        case 0: // flip a byte
            if (size)
                data[at % size] = char(rng());
            break;
        case 1: // insert a token
            data.insert(at, tokens[rng() % (sizeof tokens / sizeof *tokens)]);
            break;
        case 2: // delete a run
            if (size)
                data.remove(at % size, int(rng() % 8));
            break;
        case 3: // truncate
            data.truncate(at);
            break;
        case 4: // duplicate a slice
            if (size)
                data.insert(at, data.mid(int(rng() % size), int(rng() % 32)));
            break;
        default: // random bytes
            for (int i = int(rng() % 5); i > 0; --i)
                data.insert(at, char(rng()));
            break;
        }
    }
    return data;
}

} // namespace

TEST(MultipartFuzz, MutatedBodiesNeverCrash)
{
    std::mt19937 rng(20251230);
    int decoded = 0;
    int refused = 0;
    for (int i = 0; i < 20000; ++i) {
        const QByteArray input = mutate(seedBody(i), rng);
        // A copy of exactly the input's size, so the sanitizer sees any read past its end.
        const QByteArray exact(input.constData(), input.size());
        const QByteArray boundary = (rng() % 10 == 0) ? QByteArray("b\r\n") : QByteArray("b");
        try {
            const auto parts = vnDecodeMultipart(exact, boundary);
            for (const TVNFormPart& part : parts)
                ASSERT_LE(part.Data.size(), exact.size());
            ++decoded;
        } catch (const EVnFormDataError&) {
            ++refused;
        }
        (void)vnMultipartBoundary(input);
        (void)vnDecodeFormFileName(input);
    }
    EXPECT_GT(decoded, 0);
    EXPECT_GT(refused, 0);
}

// The decoder that takes a body piece by piece must agree with the one that sees it whole, on
// every damaged body and wherever the pieces are cut (delimiters and heads split across pieces).
TEST(MultipartFuzz, StreamedBodiesDecodeLikeWholeOnes)
{
    std::mt19937 rng(20260101);
    int agreedDecoded = 0;
    for (int i = 0; i < 20000; ++i) {
        const QByteArray input = (i % 5 == 0) ? seedBody(i) : mutate(seedBody(i), rng);
        bool wholeOk = true;
        std::vector<TVNFormPart> whole;
        try {
            whole = vnDecodeMultipart(input, "b");
        } catch (const EVnFormDataError&) {
            wholeOk = false;
        }

        std::vector<TVNFormPart> streamed;
        bool streamOk = true;
        try {
            TVNMultipartStream stream("b");
            stream.OnPart = [&](const TVNFormPart& part) {
                streamed.push_back(part);
                return true;
            };
            stream.OnData = [&](const char* data, qsizetype size) { streamed.back().Data.append(data, size); };
            for (qsizetype at = 0; at < input.size();) {
                const qsizetype piece = qsizetype(1 + rng() % 7);
                const QByteArray exact = input.mid(at, piece);  // exactly sized for the sanitizer
                stream.Feed(exact.constData(), exact.size());
                at += piece;
            }
            stream.Finish();
        } catch (const EVnFormDataError&) {
            streamOk = false;
        }

        ASSERT_EQ(streamOk, wholeOk) << i << ": " << input.toStdString();
        if (!wholeOk)
            continue;
        ASSERT_EQ(streamed.size(), whole.size()) << i;
        for (size_t p = 0; p < whole.size(); ++p) {
            EXPECT_EQ(streamed[p].Name, whole[p].Name) << i;
            EXPECT_EQ(streamed[p].FileName, whole[p].FileName) << i;
            EXPECT_EQ(streamed[p].Data, whole[p].Data) << i;
        }
        ++agreedDecoded;
    }
    EXPECT_GT(agreedDecoded, 1000);
}
