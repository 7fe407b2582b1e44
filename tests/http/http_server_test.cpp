// The listener and its connections: start and stop, keep-alive and pipelining, request parsing,
// the handler hooks and their answers, POST bodies and bad input.
#include "http_fixture.h"

#include <QTcpServer>

#include <chrono>
#include <thread>

// Both replies come from one client, so the second answer proves that the server went back to
// reading requests on the same socket after the first. The client lives inside the lambda and is
// gone when it ends, which is what the checks on the connection count and the closed hook rely on.
TEST_F(Http, KeepAliveServesTwoRequestsOnOneConnection)
{
    int closedHooks = 0;
    server.OnConnectionClosed = [&](TVNHttpConnection*) { ++closedHooks; };
    THttpReply first, second;
    // The lambda runs on the client's thread while hooks run on the main thread. An ASSERT that
    // fails in here leaves just the lambda, not the test, so the checks that follow still run and
    // then see default-built replies.
    RunWithServer([&] {
        TTestClient client;
        ASSERT_TRUE(client.Connect(port));
        ASSERT_TRUE(client.Send("GET /app.js HTTP/1.1\r\nHost: x\r\n\r\n"));
        first = client.Read();
        ASSERT_TRUE(client.Send("GET /style.css HTTP/1.1\r\nHost: x\r\n\r\n"));
        second = client.Read();
    });
    EXPECT_EQ(first.body, "console.log(1);");
    EXPECT_EQ(first.header("Connection"), "keep-alive");
    EXPECT_EQ(second.body, "p{}");
    // The client has gone: the connection was closed and reported once.
    RunWithServer([] {});
    // The empty client run before this gives the event loop a chance to notice the end of the
    // connection. Without it the count could still be 1, since the client's thread may finish
    // before the server has seen the close.
    EXPECT_EQ(server.ConnectionCount(), 0);
    EXPECT_EQ(closedHooks, 1);
}

// Four requests travel in one send, so the server finds the later ones already in its input when
// it finishes the first. The 404 answers in the middle must neither end the connection nor change
// the order.
TEST_F(Http, PipelinedRequestsAreAnsweredInOrder)
{
    QList<THttpReply> replies;
    RunWithServer([&] {
        TTestClient client;
        ASSERT_TRUE(client.Connect(port));
        // The refused POST still has to have its 5 body bytes skipped. If "hello" stayed in the
        // input, the next request line would begin with "helloGET" and the last answer would not
        // be the style sheet.
        ASSERT_TRUE(client.Send("GET /app.js HTTP/1.1\r\nHost: x\r\n\r\n"
                                "GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n"
                                "POST /somewhere HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello"
                                "GET /style.css HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
        for (int i = 0; i < 4; ++i)
            replies << client.Read();
        // The close follows from the "Connection: close" of the fourth request, and it may come no
        // earlier than that answer, or one of the four reads would fail.
        EXPECT_TRUE(client.WaitClosed());
    });
    ASSERT_EQ(replies.size(), 4);
    EXPECT_EQ(replies[0].body, "console.log(1);");
    EXPECT_EQ(replies[1].status, 404);
    EXPECT_EQ(replies[2].status, 404);  // POST without a handler
    EXPECT_EQ(replies[3].body, "p{}");
    EXPECT_EQ(replies[3].header("Connection"), "close");
}

// Single bytes sent 1 ms apart make the server meet heads that are cut anywhere: inside the
// method, between CR and LF, and inside the blank line. The POST adds the crossing from head to
// body.
TEST_F(Http, RequestsSplitIntoOneByteFragmentsAreParsed)
{
    QByteArray received;
    // Choosing hgAcceptData in this hook is what routes the body to OnPostedData. With the
    // decision left as preset, a POST is answered with 404, as the pipelining test shows.
    server.OnPostDocument = [&](TVNHttpConnection*, THttpGetFlag& flags) { flags = hgAcceptData; };
    server.OnPostedData = [&](TVNHttpConnection* c) {
        received += c->ReceiveBody();
        // The hook may run many times for one body, so it gathers what there is and answers once
        // the declared length is reached. For "abcdef" up to six calls are possible, with one
        // answer.
        if (c->PostedDataComplete()) {
            // OnPostedData has no flags parameter, but the answer call takes one, so a local
            // variable stands in. Its value afterwards is not used.
            THttpGetFlag flags = hgSendDoc;
            c->AnswerStringEx(flags, "", "", "", "got " + QString::fromLatin1(received));
        }
    };
    THttpReply get, post;
    RunWithServer([&] {
        TTestClient client;
        ASSERT_TRUE(client.Connect(port));
        ASSERT_TRUE(client.SendInPieces("GET /dist/a.txt HTTP/1.1\r\nHost: x\r\n\r\n", 1, 1));
        get = client.Read();
        ASSERT_TRUE(client.SendInPieces("POST /up HTTP/1.1\r\nHost: x\r\nContent-Length: 6\r\n\r\nabcdef", 1, 1));
        post = client.Read();
    });
    EXPECT_EQ(get.body, "0123456789");
    EXPECT_EQ(post.body, "got abcdef");
}

TEST_F(Http, StopAndStartListenOnANewPortWithTheSameObject)
{
    EXPECT_EQ(get("/app.js").status, 200);
    server.Stop();
    EXPECT_FALSE(server.IsListening());
    // The fixture's port still holds the old number here, so this connects to where the listener
    // was. The fetch fails without a reply, which is different from a reply with an error status.
    EXPECT_FALSE(get("/app.js").ok);  // nobody listens on the old port

    // Listening on port 0 lets the system pick a free port. The probe has to be closed before
    // Start, because the server could not bind the port while the probe holds it.
    QTcpServer probe;  // find another free port, then give it up for the listener
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 newPort = probe.serverPort();
    probe.close();
    ASSERT_TRUE(server.Start(newPort));
    EXPECT_TRUE(server.IsListening());
    EXPECT_EQ(server.ServerPort(), newPort);
    // The get helper connects to the fixture's port member, not to what the server reports, so the
    // member must follow the move.
    port = newPort;
    EXPECT_EQ(get("/app.js").status, 200);
}

TEST_F(Http, StartFailsWhenThePortIsTaken)
{
    TVNHttpServer second;
    // The fixture's own server already listens on this port. A failed Start must leave the object
    // reusable, because the same object starts successfully on the same port at the end of the
    // test.
    EXPECT_FALSE(second.Start(port));
    EXPECT_FALSE(second.IsListening());
    EXPECT_FALSE(second.ErrorString().isEmpty());
    // Nothing else binds it either, not even on the loopback address alone.
    QTcpServer other;
    EXPECT_FALSE(other.listen(QHostAddress::LocalHost, port));
    // The first listener still serves; after it stops the port can be taken again at once.
    EXPECT_EQ(get("/app.js").status, 200);
    // The port has just served a connection, so this also covers a restart right after traffic.
    // The order matters: the second listener can bind after the first has let go.
    server.Stop();
    EXPECT_TRUE(second.Start(port));
}

// Here the server ends a connection that is idle after a complete answer. The client must see the
// close, and the closed hook must report it once, as it does when a client leaves.
TEST_F(Http, StopClosesOpenConnections)
{
    QList<TVNHttpConnection*> closed;
    server.OnConnectionClosed = [&](TVNHttpConnection* c) { closed << c; };
    bool closedByServer = false;
    RunWithServer([&] {
        TTestClient client;
        ASSERT_TRUE(client.Connect(port));
        ASSERT_TRUE(client.Send("GET /app.js HTTP/1.1\r\nHost: x\r\n\r\n"));
        client.Read();
        // The lambda is on the client's thread, while the server belongs to the main thread. The
        // queued call makes Stop run in the main loop, between events, instead of touching the
        // sockets from the wrong thread.
        QMetaObject::invokeMethod(&server, [this] { server.Stop(); }, Qt::QueuedConnection);
        closedByServer = client.WaitClosed();
    });
    EXPECT_TRUE(closedByServer);
    EXPECT_EQ(closed.size(), 1);
}

// One request checks both directions: what the accessors give a hook, and the exact header lines
// the server puts around the hook's answer. The order and number of the lines count, not just
// their presence.
TEST_F(Http, GetHookAnswersWithTheStandardHeaderLines)
{
    QStringList facts;
    THttpGetFlag after = hgSendDoc;
    server.OnGetDocument = [&](TVNHttpConnection* c, THttpGetFlag& flags) {
        // The path and the parameters come as they were sent, without percent-decoding:
        // "/my%20app" stays so, and "%7B" is not turned into a brace. The question mark belongs to
        // neither. With no port in the Host line the port accessor is empty, and a missing
        // Content-Length reads as 0.
        facts << c->Method() << c->Path() << c->Params() << QString::number(c->RequestContentLength())
              << c->RequestHost() << c->RequestHostName() << c->RequestHostPort() << c->RequestUserAgent()
              << c->RequestCookies() << c->RequestContentType() << c->GetPeerAddr()
              << (c->KeepAlive() ? "keep" : "close");
        EXPECT_TRUE(c->RequestHeaderLines().contains("X-Test: one"));
        c->AnswerStringEx(flags, "", "", "", QString::fromUtf8("h\xC3\xA9llo \xE4\xB8\xAD"));
        // The flags reference is good for the duration of the hook, so its value is copied out. It
        // shows that the answer call itself changed the decision to hgWillSendMySelf, which keeps
        // the server from adding an answer of its own.
        after = flags;
    };
    // These lines are put between the helper's Host line and the blank line, so the last one needs
    // its own CR LF. Without it the head would not be ended.
    const THttpReply reply = get("/my%20app?a=1&b=%7B",
                                 "User-Agent: tester\r\nCookie: s=1; t=2\r\nContent-Type: text/plain\r\nX-Test: one\r\n");
    ASSERT_TRUE(reply.ok);
    EXPECT_EQ(after, hgWillSendMySelf);
    EXPECT_EQ(facts, QStringList({"GET", "/my%20app", "a=1&b=%7B", "0", "127.0.0.1", "127.0.0.1", "", "tester",
                                  "s=1; t=2", "text/plain", "127.0.0.1", "keep"}));

    const QList<QByteArray> lines = reply.headLines();
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], "HTTP/1.1 200 OK");
    EXPECT_EQ(lines[1], "Content-Type: text/html");
    // The length counts UTF-8 bytes, not characters. The text has 7 characters, of which the
    // accented letter takes 2 bytes and the Chinese one 3, so 5 + 2 + 3 = 10.
    EXPECT_EQ(lines[2], "Content-Length: 10");
    EXPECT_EQ(lines[3], "Accept-Ranges: bytes");
    // The time differs between runs, so just the fixed start and end of the line are compared.
    EXPECT_TRUE(lines[4].startsWith("Date: ") && lines[4].endsWith(" GMT"));
    EXPECT_EQ(lines[5], "Server: VornaServer");
    EXPECT_EQ(lines[6], "Connection: keep-alive");
    EXPECT_EQ(reply.body, "h\xC3\xA9llo \xE4\xB8\xAD");
}

TEST_F(Http, HookAnswersCarryStatusTypeAndExtraLines)
{
    server.OnGetDocument = [&](TVNHttpConnection* c, THttpGetFlag& flags) {
        // The extra lines are separated by CR LF but have no trailing one. The server has to
        // supply it, or X-Two would run into the header that follows.
        if (c->Path() == "/json")
            c->AnswerStringEx(flags, "201 Created", "application/json", "X-One: 1\r\nX-Two: 2", "{}");
        else if (c->Path() == "/latin")
            c->AnswerString(flags, "", "", "", QString::fromLatin1("abc"));
        else if (c->Path() == "/forbid")
            flags = hg403;
        else if (c->Path() == "/throw")
            throw std::runtime_error("handler failed");
    };
    // An HTTP/1.0 request is answered with the same version in the status line, and without a
    // Connection header it closes after the answer. The hook's own status text replaces "200 OK".
    const THttpReply json = fetch("GET /json HTTP/1.0\r\n\r\n");
    EXPECT_EQ(json.head.left(json.head.indexOf('\r')), "HTTP/1.0 201 Created");
    EXPECT_EQ(json.header("Content-Type"), "application/json");
    EXPECT_EQ(json.header("X-One"), "1");
    EXPECT_EQ(json.header("X-Two"), "2");
    EXPECT_EQ(json.header("Connection"), "close");
    EXPECT_EQ(get("/latin").body, "abc");
    EXPECT_EQ(get("/forbid").status, 403);
    // A failing handler leaves the preset decision: the file request goes on (404 here, a file otherwise).
    EXPECT_EQ(get("/throw").status, 404);
    // An int is not derived from std::exception, so the server must catch more than that family.
    // The request goes on as if the hook had not decided, and since this file exists it is served.
    server.OnGetDocument = [](TVNHttpConnection*, THttpGetFlag&) { throw 42; };
    EXPECT_EQ(get("/app.js").body, "console.log(1);");
}

// The handler takes the body itself as it arrives. The body is 12 + 70000 + 5 = 70017 bytes, sent
// as three pieces of 20000 and one of 10017, and its marked ends would show a lost or reordered
// piece.
TEST_F(Http, PostBodyArrivesInPiecesThroughPostedData)
{
    int postedCalls = 0;
    qint64 declared = 0;
    QByteArray received;
    server.OnPostDocument = [&](TVNHttpConnection* c, THttpGetFlag& flags) {
        declared = c->RequestContentLength();
        received.clear();
        flags = hgAcceptData;
    };
    server.OnPostedData = [&](TVNHttpConnection* c) {
        ++postedCalls;
        // The argument caps the read at what is still missing from this body. After 60000 bytes it
        // asks for at most 10017, so nothing behind the body can end up in it.
        received += c->ReceiveBody(c->RequestContentLength() - received.size());
        if (received.size() == c->RequestContentLength()) {
            THttpGetFlag flags = hgAcceptData;
            c->AnswerStringEx(flags, "", "", "", QString::fromLatin1(received).toUpper());
        }
    };
    const QByteArray body = QByteArray("first-piece|") + QByteArray(70000, 'x') + "|last";
    THttpReply post, next;
    RunWithServer([&] {
        TTestClient client;
        ASSERT_TRUE(client.Connect(port));
        ASSERT_TRUE(client.Send("POST /vorna/post HTTP/1.1\r\nHost: x\r\nContent-Length: "
                                + QByteArray::number(body.size()) + "\r\n\r\n"));
        ASSERT_TRUE(client.SendInPieces(body, 20000, 30));
        post = client.Read();
        ASSERT_TRUE(client.Send("GET /app.js HTTP/1.1\r\nHost: x\r\n\r\n"));
        next = client.Read();
    });
    EXPECT_EQ(declared, body.size());
    EXPECT_EQ(post.status, 200);
    EXPECT_EQ(post.body, body.toUpper());
    // The network may join pieces or split them further, so the number of calls is not fixed. Four
    // pieces with 30 ms between them give at least three calls unless several are merged.
    EXPECT_GE(postedCalls, 3);
    EXPECT_EQ(next.body, "console.log(1);");
}

// With hgCollectBody the server gathers the body and calls OnBodyCollected once per request, in
// contrast to the piecewise OnPostedData. The large body has 6 + 200000 + 5 = 200011 bytes and is
// sent in seven pieces, yet adds one entry to the list.
TEST_F(Http, CollectedBodyIsHandedOverWholeOnce)
{
    QList<QByteArray> collected;
    server.OnPostDocument = [](TVNHttpConnection* c, THttpGetFlag& flags) {
        // Nothing of a body can be read here once it is left to the listener.
        flags = c->Path() == "/none" ? hgSendDoc : hgCollectBody;
    };
    server.OnBodyCollected = [&](TVNHttpConnection* c, const QByteArray& body) {
        collected << body;
        THttpGetFlag flags;
        c->AnswerStringEx(flags, "", "", "", QString::number(body.size()));
    };
    const QByteArray body = QByteArray("first|") + QByteArray(200000, 'y') + "|last";
    THttpReply post, empty, next;
    RunWithServer([&] {
        TTestClient client;
        ASSERT_TRUE(client.Connect(port));
        ASSERT_TRUE(client.Send("POST /take HTTP/1.1\r\nHost: x\r\nContent-Length: "
                                + QByteArray::number(body.size()) + "\r\n\r\n"));
        ASSERT_TRUE(client.SendInPieces(body, 30000, 20));
        post = client.Read();
        // No body: handed over at once, empty.
        ASSERT_TRUE(client.Send("POST /take HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n"));
        empty = client.Read();
        ASSERT_TRUE(client.Send("GET /app.js HTTP/1.1\r\nHost: x\r\n\r\n"));
        next = client.Read();
    });
    EXPECT_EQ(post.status, 200);
    EXPECT_EQ(post.body, QByteArray::number(body.size()));
    EXPECT_EQ(empty.body, "0");
    ASSERT_EQ(collected.size(), 2);
    EXPECT_EQ(collected[0], body);
    // Qt treats a null and an empty QByteArray as equal, so this passes for either kind and checks
    // just that no bytes were handed over.
    EXPECT_EQ(collected[1], QByteArray());
    EXPECT_EQ(next.body, "console.log(1);");
}

// Requests that wait in one batch behind a slow one are read ahead and shown to the read-ahead
// hook; each is still answered as it would have been, in turn, on its own connection.
TEST_F(Http, RequestsReadAheadAreShownToTheHookAndAnsweredAsEver)
{
    constexpr int kClients = 8;
    QList<QByteArray> shown;
    server.OnReadAhead = [&](std::string_view ABytes, int ATurnsAhead, std::int64_t ANote) {
        // A string_view does not own its bytes, so they are copied into the list for the checks
        // after the run. The same request may be added several times, once for each turn it is
        // shown ahead.
        shown << QByteArray(ABytes.data(), qsizetype(ABytes.size()));
        // 0 where the request is first seen, else the answer of its turn before.
        EXPECT_TRUE(ANote == 0 || ANote == ATurnsAhead + 1) << ANote << " at " << ATurnsAhead;
        // The returned number comes back as ANote when the same request is shown again one turn
        // later. A request shown 3 turns ahead returns 3, and at 2 turns ahead it gets the note 3,
        // which is 2 + 1.
        return std::int64_t(ATurnsAhead);
    };
    server.OnPostDocument = [](TVNHttpConnection*, THttpGetFlag& flags) { flags = hgCollectBody; };
    server.OnBodyCollected = [](TVNHttpConnection* c, const QByteArray& body) {
        // Sleeping here blocks the main thread and with it the event loop. That is the point:
        // requests from the other clients pile up and are then delivered together in one batch.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the others arrive meanwhile
        THttpGetFlag flags;
        c->AnswerStringEx(flags, "", "", "", "echo " + QString::fromLatin1(body));
    };
    const auto post = [](int round, int k) {
        const QByteArray body = QByteArray::number(round) + "-" + QByteArray::number(k);
        return "POST /take HTTP/1.1\r\nHost: x\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    };
    QList<QByteArray> answers;
    RunWithServer([&] {
        // The client class cannot be copied. Building the vector with its final size constructs
        // the elements in place, whereas adding them one by one would not compile.
        std::vector<TTestClient> clients(kClients);
        for (auto& client : clients)
            ASSERT_TRUE(client.Connect(port));
        for (int round = 0; round < 2; ++round) {
            // The whole round is sent before the first read. Reading after each send would leave
            // one request at a time on the way, and nothing would wait behind another.
            for (int k = 0; k < kClients; ++k)
                ASSERT_TRUE(clients[size_t(k)].Send(post(round, k)));
            for (auto& client : clients)
                answers << client.Read().body;
        }
    });
    ASSERT_EQ(answers.size(), 2 * kClients);
    // Answers were read client by client within a round, so the place in the list is known: round
    // 1, client 2 is at 1 * 8 + 2 = 10 and must be "echo 1-2". A mix-up between connections would
    // show here.
    for (int round = 0; round < 2; ++round)
        for (int k = 0; k < kClients; ++k)
            EXPECT_EQ(answers[round * kClients + k], "echo " + QByteArray::number(round) + "-" + QByteArray::number(k));
    ASSERT_FALSE(shown.isEmpty()) << "eight requests behind slow ones: some wait in a batch";
    for (const QByteArray& bytes : shown)
        EXPECT_TRUE(bytes.startsWith("POST /take HTTP/1.1\r\n")) << bytes.toStdString();
}

// A client that sends "Expect: 100-continue" holds its body back until the server agrees. The post
// hook decides before the body exists: accepting brings an interim 100 and later the real answer,
// refusing brings the final answer directly.
TEST_F(Http, ExpectContinueIsAnsweredForAcceptedBodies)
{
    server.OnPostDocument = [](TVNHttpConnection* c, THttpGetFlag& flags) {
        flags = c->Path() == "/take" ? hgAcceptData : hg403;
    };
    server.OnPostedData = [](TVNHttpConnection* c) {
        c->ReceiveBody();
        if (c->PostedDataComplete()) {
            THttpGetFlag flags;
            c->AnswerStringEx(flags, "", "", "", "ok");
        }
    };
    THttpReply interim, final, refused;
    RunWithServer([&] {
        TTestClient client;
        ASSERT_TRUE(client.Connect(port));
        ASSERT_TRUE(client.Send("POST /take HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nExpect: 100-continue\r\n\r\n"));
        // The interim reply is read as a response of its own. It has to arrive before the body is
        // sent, otherwise client and server would wait for each other.
        interim = client.Read();
        ASSERT_TRUE(client.Send("abc"));
        final = client.Read();
        // A refused body of any size is not waited for: the answer comes at once.
        TTestClient other;
        ASSERT_TRUE(other.Connect(port));
        ASSERT_TRUE(other.Send("POST /no HTTP/1.1\r\nHost: x\r\nContent-Length: 900000000\r\nExpect: 100-continue\r\n\r\n"));
        refused = other.Read();
        // The 900000000 announced bytes are not coming, so the connection cannot be used for a
        // next request and the server closes it.
        EXPECT_TRUE(other.WaitClosed());
    });
    EXPECT_EQ(interim.status, 100);
    EXPECT_EQ(final.body, "ok");
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.header("Connection"), "close");
}

// For input the server cannot parse or does not support, the client gets a matching status before
// the close. The close is part of the rule, since after a broken head it is unclear where the next
// request would begin.
TEST_F(Http, BadRequestsGetAClearAnswerAndAClose)
{
    struct Case { const char* name; QByteArray request; int status; };
    // The value alone is 70 * 1024 = 71680 bytes. It must stay above the server's limit for a
    // head, or this case would be answered as an ordinary request.
    const QByteArray hugeHeader = "GET / HTTP/1.1\r\nX-Big: " + QByteArray(70 * 1024, 'a') + "\r\n\r\n";
    const Case cases[] = {
        {"garbage", "GARBAGE\r\n\r\n", 400},
        {"bad header line", "GET / HTTP/1.1\r\nNo colon here\r\n\r\n", 400},
        {"other major version", "GET / HTTP/2.0\r\nHost: x\r\n\r\n", 400},
        {"bad length", "POST /x HTTP/1.1\r\nContent-Length: ten\r\n\r\n", 400},
        {"relative target", "GET index.html HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"chunked body", "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", 411},
        {"header too large", hugeHeader, 431},
        {"unknown method", "BREW /pot HTTP/1.1\r\nHost: x\r\n\r\n", 501},
    };
    for (const Case& c : cases) {
        THttpReply reply;
        bool closed = false;
        RunWithServer([&] {
            TTestClient client;
            ASSERT_TRUE(client.Connect(port));
            // The result is left unchecked, because the server may refuse and close while the
            // oversized head is still being sent. What counts is the reply read next.
            client.Send(c.request);
            reply = client.Read();
            closed = client.WaitClosed();
        });
        ASSERT_TRUE(reply.ok) << c.name;
        EXPECT_EQ(reply.status, c.status) << c.name;
        EXPECT_EQ(reply.header("Connection"), "close") << c.name;
        EXPECT_TRUE(closed) << c.name;
    }
    // The listener is unharmed.
    EXPECT_EQ(get("/app.js").status, 200);
}

TEST_F(Http, OtherMethodsGetTheLibraryAnswers)
{
    const THttpReply options = fetch("OPTIONS * HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(options.status, 200);
    EXPECT_EQ(options.header("Allow"), "GET, HEAD, POST, OPTIONS");
    EXPECT_EQ(options.header("Content-Length"), "0");
    // These methods are known but not offered, which gives 405 with the Allow line even for a file
    // that exists. A made-up method such as BREW gets 501 instead.
    for (const char* method : {"PUT", "DELETE", "PATCH", "TRACE"}) {
        const THttpReply reply = fetch(QByteArray(method) + " /app.js HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\nzz");
        EXPECT_EQ(reply.status, 405) << method;
        EXPECT_EQ(reply.header("Allow"), "GET, HEAD, POST, OPTIONS") << method;
    }
}

TEST_F(Http, KeepAliveFollowsTheProtocolVersionAndTheConnectionHeader)
{
    struct Case { const char* request; const char* connection; bool closes; };
    const Case cases[] = {
        {"GET /app.js HTTP/1.1\r\nHost: x\r\n\r\n", "keep-alive", false},
        {"GET /app.js HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", "close", true},
        {"GET /app.js HTTP/1.0\r\n\r\n", "close", true},
        {"GET /app.js HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", "keep-alive", false},
    };
    for (const Case& c : cases) {
        THttpReply reply;
        bool closed = false;
        RunWithServer([&] {
            TTestClient client;
            ASSERT_TRUE(client.Connect(port));
            ASSERT_TRUE(client.Send(c.request));
            reply = client.Read();
            // In the two keep-alive cases this waits the full 300 ms for a close that must not
            // come, so the time is kept short. The server's idle limit has to be longer than that.
            closed = client.WaitClosed(300);
        });
        EXPECT_EQ(reply.status, 200) << c.request;
        EXPECT_EQ(reply.header("Connection"), QByteArray(c.connection)) << c.request;
        EXPECT_EQ(closed, c.closes) << c.request;
    }
}

TEST_F(Http, HandlerCanKeepTheAnswerOpenAndPushRawBytes)
{
    // The shape of an event channel: a raw head, the decision left to the handler, pushes later.
    TVNHttpConnection* channel = nullptr;
    server.OnGetDocument = [&](TVNHttpConnection* c, THttpGetFlag& flags) {
        // The head has no Content-Length, as its end is not known. The raw bytes go out as given,
        // so the blank line that ends the head must be part of them.
        c->SendRaw("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream; charset=UTF-8\r\n\r\n");
        flags = hgWillSendMySelf;
        c->SetKeepAlive(true);
        channel = c;
    };
    // The pointer is borrowed from the server, so it is dropped as soon as the connection closes.
    // A push after that would otherwise use an object that may be gone.
    server.OnConnectionClosed = [&](TVNHttpConnection* c) {
        if (c == channel)
            channel = nullptr;
    };
    QByteArray seen;
    RunWithServer([&] {
        TTestClient client;
        ASSERT_TRUE(client.Connect(port));
        ASSERT_TRUE(client.Send("GET /vns_sse_start_123 HTTP/1.1\r\nHost: x\r\n\r\n"));
        // Passing true makes the client stop after the head, as for a HEAD request. The body of
        // this answer has no end to wait for.
        const THttpReply head = client.Read(true);
        EXPECT_EQ(head.header("Content-Type"), "text/event-stream; charset=UTF-8");
        // The head can reach the client before the hook has stored the pointer. The push is still
        // in order, because the main thread runs the queued call after the hook has returned, and
        // by then channel is set.
        QMetaObject::invokeMethod(&server, [&] { channel->SendRaw("data:alert(1)\r\n\r\n"); }, Qt::QueuedConnection);
        seen = client.ReadSome();
    });
    EXPECT_EQ(seen, "data:alert(1)\r\n\r\n");
    RunWithServer([] {});
    EXPECT_EQ(channel, nullptr);  // the closed hook let go of it
}

TEST_F(Http, AChannelWhoseClientDoesNotReadIsDropped)
{
    // Pushes pile up in the server only up to the unsent bound; then the channel goes.
    TVNHttpConnection* channel = nullptr;
    server.OnGetDocument = [&](TVNHttpConnection* c, THttpGetFlag& flags) {
        c->SendRaw("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream; charset=UTF-8\r\n\r\n");
        flags = hgWillSendMySelf;
        channel = c;
    };
    server.OnConnectionClosed = [&](TVNHttpConnection* c) {
        if (c == channel)
            channel = nullptr;
    };
    // The value -1 means that the push loop has not run, and 0 that it ran but no event was
    // accepted. The later check for more than 0 rules out both.
    qint64 pushed = -1;
    RunWithServer([&] {
        TTestClient client;  // connects and never reads past the head
        ASSERT_TRUE(client.Connect(port));
        ASSERT_TRUE(client.Send("GET /vns_sse_start_1 HTTP/1.1\r\nHost: x\r\n\r\n"));
        client.Read(true);
        // The blocking call holds the client's thread until the loop is done, so the client stays
        // connected and reads nothing meanwhile. It works because the two threads differ; on the
        // server's own thread it would deadlock.
        QMetaObject::invokeMethod(&server, [&] {
            const QByteArray event = "data:" + QByteArray(64 * 1024, 'x') + "\r\n\r\n";
            pushed = 0;
            // The loop normally ends when SendRaw refuses or the closed hook clears the pointer.
            // The 256 MiB cap ends it if the bound fails, and as that is well above the 64 MiB
            // checked below, the test then fails instead of running on.
            while (channel && pushed < 256 * 1024 * 1024 && channel->SendRaw(event))
                pushed += event.size();
        }, Qt::BlockingQueuedConnection);
    });
    RunWithServer([] {});
    EXPECT_GT(pushed, 0);
    EXPECT_LT(pushed, 64 * 1024 * 1024);  // the bound (4 MiB) plus what the kernel took
    EXPECT_EQ(channel, nullptr);
}

// Two connections are left waiting in different states: one after a complete answer, one in the
// middle of a head. Limits of 1 s against waits of up to 4 s leave room for a slow machine.
TEST_F(Http, IdleAndStalledConnectionsAreClosedAfterTheirLimits)
{
    server.SetKeepAliveTimeSec(1);
    server.SetKeepAliveTimeXferSec(1);
    server.SetHeaderTimeoutSec(1);  // a head stalled half-way is the head limit's
    bool idleClosed = false, stalledClosed = false;
    RunWithServer([&] {
        TTestClient idle, stalled;
        ASSERT_TRUE(idle.Connect(port));
        ASSERT_TRUE(idle.Send("GET /app.js HTTP/1.1\r\nHost: x\r\n\r\n"));
        idle.Read();
        ASSERT_TRUE(stalled.Connect(port));
        ASSERT_TRUE(stalled.Send("GET /app.js HTTP/1.1\r\nHo"));  // never finished
        // The waits follow one another, but the limit of the stalled connection already runs
        // during the first, so the second wait is normally short.
        idleClosed = idle.WaitClosed(4000);
        stalledClosed = stalled.WaitClosed(4000);
    });
    EXPECT_TRUE(idleClosed);
    EXPECT_TRUE(stalledClosed);
}

TEST_F(Http, AnAnswerBeforeTheEndOfAnAcceptedBodyDropsTheRest)
{
    // A handler that refuses after the first piece (as an upload over its limit would) and takes no more.
    int calls = 0;
    server.OnPostDocument = [](TVNHttpConnection*, THttpGetFlag& flags) { flags = hgAcceptData; };
    server.OnPostedData = [&](TVNHttpConnection* c) {
        ++calls;
        if (calls == 1) {
            // This takes "0123" and leaves 99996 of the declared bytes open. Answering now ends
            // the handler's interest in the body, but the server still has to count the rest to
            // find the next request.
            c->ReceiveBody(4);
            c->Answer403();
        }
    };
    THttpReply refused, next;
    RunWithServer([&] {
        TTestClient client;
        ASSERT_TRUE(client.Connect(port));
        ASSERT_TRUE(client.Send("POST /upload HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n0123"));
        refused = client.Read();
        // The remaining 99996 bytes and the next request go out together. If the server dropped
        // one byte too few or too many, the request line would be damaged and the script would not
        // come back.
        ASSERT_TRUE(client.Send(QByteArray(100000 - 4, 'z') + "GET /app.js HTTP/1.1\r\nHost: x\r\n\r\n"));
        next = client.Read();
    });
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(next.body, "console.log(1);");
    EXPECT_EQ(calls, 1);
}

TEST_F(Http, RandomInputNeverTakesTheServerDown)
{
    // Mutated requests: each gets an answer or a close, and the listener keeps serving.
    const QByteArray base = "POST /vorna/post?x=1 HTTP/1.1\r\nHost: a:1\r\nContent-Length: 4\r\nCookie: c\r\n\r\nbody"
                            "GET /dist/a.txt HTTP/1.1\r\nRange: bytes=1-2\r\n\r\n";
    server.OnPostDocument = [](TVNHttpConnection*, THttpGetFlag& flags) { flags = hgAcceptData; };
    server.OnPostedData = [](TVNHttpConnection* c) {
        c->ReceiveBody();
        if (c->PostedDataComplete())
            c->Answer404();
    };
    // The fixed seed gives the same 40 requests in each run, so a failure can be repeated. The
    // unsigned arithmetic wraps at 32 bits, which is well defined.
    quint32 seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 40; ++round) {
        QByteArray request = base;
        // Up to four bytes are overwritten per round, fewer if a position comes up twice. The
        // value is taken from above the lowest 8 bits, because the low bits of such a generator
        // repeat after short cycles.
        for (int k = 0; k < 4; ++k)
            request[int(next() % quint32(request.size()))] = char(next() >> 8);
        RunWithServer([&] {
            TTestClient client;
            ASSERT_TRUE(client.Connect(port));
            client.SetReadTimeout(200);  // a grown Content-Length leaves the server waiting for more
            client.Send(request);
            // The reply is ignored, as a changed request may be answered with different statuses,
            // closed, or left waiting for more input. The checks after the loop show whether the
            // server still works.
            client.Read();
            client.Close();
        });
    }
    EXPECT_EQ(get("/app.js").status, 200);
    RunWithServer([] {});
    EXPECT_EQ(server.ConnectionCount(), 0);
}

TEST_F(Http, SmallPostBodiesCanBeReadWholeByThePostHandler)
{
    // Direct calls read the body in the post-document handler; it has arrived in whole by then,
    // however it was split on the way.
    QByteArray seen;
    server.OnPostDocument = [&](TVNHttpConnection* c, THttpGetFlag& flags) {
        // One call without a size takes the whole body, and the answer is given in the same hook,
        // so no OnPostedData handler is needed.
        seen = c->ReceiveBody();
        c->AnswerStringEx(flags, "", "application/json", "", QString::fromLatin1(seen));
    };
    THttpReply reply, next;
    RunWithServer([&] {
        TTestClient client;
        ASSERT_TRUE(client.Connect(port));
        // The first send carries 5 of the 14 body bytes and the second the other 9. The pause
        // between them makes it likely that the server sees the head with an incomplete body
        // first.
        ASSERT_TRUE(client.Send("POST /api.dll HTTP/1.1\r\nHost: x\r\nContent-Length: 14\r\n\r\n{\"a\":"));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(client.Send("\"json=1\"}"));
        reply = client.Read();
        ASSERT_TRUE(client.Send("GET /app.js HTTP/1.1\r\nHost: x\r\n\r\n"));
        next = client.Read();
    });
    EXPECT_EQ(seen, "{\"a\":\"json=1\"}");
    EXPECT_EQ(reply.body, seen);
    EXPECT_EQ(next.body, "console.log(1);");
}
