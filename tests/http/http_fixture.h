// A listener on a free loopback port over a temporary program folder:
//   <tmp>/secret.txt          outside the root: must never be served
//   <tmp>/root/index.html, app.js, style.css, data.json, big.bin, dist/index.html, dist/a.txt
//   <tmp>/root/link.txt       -> ../secret.txt (a link that leaves the root)
//   <tmp>/root/inner.txt      -> dist/a.txt (a link that stays inside)
//   <tmp>/root/up             -> <tmp> (a folder link that leaves the root)
#pragma once

#include "http_client.h"
#include "vnHttpConnection.h"
#include "vnHttpServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class Http : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path() + "/root/";
        ASSERT_TRUE(QDir().mkpath(root + "dist"));
        write(tmp.path() + "/secret.txt", "TOP-SECRET");
        write(root + "index.html", "<p>home</p>");
        write(root + "app.js", "console.log(1);");
        write(root + "style.css", "p{}");
        write(root + "data.json", "{\"a\":1}");
        write(root + "dist/index.html", "<p>dist</p>");
        write(root + "dist/a.txt", "0123456789");
        QByteArray big(3 * 1024 * 1024 + 17, Qt::Uninitialized);
        for (int i = 0; i < big.size(); ++i)
            big[i] = char('a' + i % 26);
        write(root + "big.bin", big);
        bigContent = big;
        ASSERT_TRUE(QFile::link("../secret.txt", root + "link.txt"));
        ASSERT_TRUE(QFile::link("dist/a.txt", root + "inner.txt"));
        ASSERT_TRUE(QFile::link(tmp.path(), root + "up"));

        server.SetDocRoot(root);
        ASSERT_TRUE(server.Start(0)) << server.ErrorString().toStdString();
        port = server.ServerPort();
        ASSERT_NE(port, 0);
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // One GET on a fresh connection, served by the event loop.
    THttpReply get(const QByteArray& path, const QByteArray& extraHeaders = QByteArray())
    {
        return fetch("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n");
    }
    THttpReply fetch(const QByteArray& request, bool headRequest = false)
    {
        THttpReply reply;
        RunWithServer([&] { reply = vnFetch(port, request, headRequest); });
        return reply;
    }

    QTemporaryDir tmp;
    QString root;
    QByteArray bigContent;
    TVNHttpServer server;
    quint16 port = 0;
};
