// The server's address: what is taken from a postgresql:// address and what is refused, the
// data folder's server.ini, and `tavrel --server`.

#include "app/ServerAddress.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

using Options = QList<std::pair<QString, QString>>;

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestServerAddress : public QObject
{
    Q_OBJECT

private slots:
    void readsTheAddress_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("database");
        QTest::addColumn<Options>("options");
        QTest::newRow("whole") << u"postgresql://tavrel@192.168.1.10:5432/tavrel?sslmode=require"_s << u"tavrel"_s
                               << u"192.168.1.10"_s << 5432 << u"tavrel"_s
                               << Options { { u"sslmode"_s, u"require"_s } };
        QTest::newRow("short scheme, no port")
            << u"postgres://desk@server/house"_s << u"desk"_s << u"server"_s << 0 << u"house"_s << Options {};
        QTest::newRow("blanks around") << u"  postgresql://desk@server/house \n"_s << u"desk"_s << u"server"_s << 0
                                       << u"house"_s << Options {};
        QTest::newRow("no user, no host")
            << u"postgresql:///house"_s << QString() << QString() << 0 << u"house"_s << Options {};
        QTest::newRow("ipv6") << u"postgresql://desk@[fe80::1]:6543/house"_s << u"desk"_s << u"fe80::1"_s << 6543
                              << u"house"_s << Options {};
        QTest::newRow("socket folder encoded")
            << u"postgresql://tavrel@%2Ftmp%2Ftavrel-pg.x:5432/postgres"_s << u"tavrel"_s << u"/tmp/tavrel-pg.x"_s
            << 5432 << u"postgres"_s << Options {};
        QTest::newRow("socket folder as parameter")
            << u"postgresql://tavrel@/postgres?host=/var/run/postgresql&port=5433"_s << u"tavrel"_s
            << u"/var/run/postgresql"_s << 5433 << u"postgres"_s << Options {};
        QTest::newRow("encoded Chinese and options")
            << u"postgresql://%E5%89%8D%E5%8F%B0@host/%E6%B5%B4%E5%9F%8E?application_name=bar%20desk&connect_timeout=5"_s
            << u"前台"_s << u"host"_s << 0 << u"浴城"_s
            << Options { { u"application_name"_s, u"bar desk"_s }, { u"connect_timeout"_s, u"5"_s } };
        QTest::newRow("names as parameters")
            << u"postgresql://host?user=desk&dbname=house&sslmode=verify-full&sslrootcert=/etc/ca.pem"_s << u"desk"_s
            << u"host"_s << 0 << u"house"_s
            << Options { { u"sslmode"_s, u"verify-full"_s }, { u"sslrootcert"_s, u"/etc/ca.pem"_s } };
    }

    void readsTheAddress()
    {
        QFETCH(QString, url);
        const Outcome<ServerAddress> address = ServerAddress::parse(url);
        QVERIFY2(address.ok(), qPrintable(address.text()));
        QTEST(address.value().user(), "user");
        QTEST(address.value().host(), "host");
        QTEST(address.value().port(), "port");
        QTEST(address.value().database(), "database");
        QTEST(address.value().options(), "options");
        // Written back, it reads as the same address.
        const Outcome<ServerAddress> again = ServerAddress::parse(address.value().url());
        QVERIFY2(again.ok(), qPrintable(address.value().url()));
        QVERIFY(again.value() == address.value());
    }

    void refusesWhatLibpqWouldMisreadOrWhatMustNotBeWritten_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("says");
        const QString password = u"不能写密码"_s;
        QTest::newRow("password") << u"postgresql://desk:secret@host/house"_s << password;
        QTest::newRow("empty password") << u"postgresql://desk:@host/house"_s << password;
        QTest::newRow("password parameter") << u"postgresql://desk@host/house?password=secret"_s << password;
        QTest::newRow("other scheme") << u"mysql://desk@host/house"_s << u"postgresql://"_s;
        QTest::newRow("no scheme") << u"host:5432/house"_s << u"postgresql://"_s;
        QTest::newRow("empty") << QString() << u"postgresql://"_s;
        QTest::newRow("no database") << u"postgresql://desk@host:5432"_s << u"缺少数据库名"_s;
        QTest::newRow("empty database") << u"postgresql://desk@host/"_s << u"缺少数据库名"_s;
        QTest::newRow("two hosts") << u"postgresql://desk@a,b/house"_s << u"一台服务器"_s;
        QTest::newRow("two hosts as parameter") << u"postgresql://desk@/house?host=a,b"_s << u"一台服务器"_s;
        QTest::newRow("port word") << u"postgresql://desk@host:abc/house"_s << u"端口"_s;
        QTest::newRow("port zero") << u"postgresql://desk@host:0/house"_s << u"端口"_s;
        QTest::newRow("port too big") << u"postgresql://desk@host:65536/house"_s << u"端口"_s;
        QTest::newRow("empty port") << u"postgresql://desk@host:/house"_s << u"端口"_s;
        QTest::newRow("bad sslmode") << u"postgresql://desk@host/house?sslmode=yes"_s << u"sslmode"_s;
        QTest::newRow("mistyped parameter") << u"postgresql://desk@host/house?sslmod=require"_s << u"sslmod"_s;
        QTest::newRow("parameter without value") << u"postgresql://desk@host/house?sslmode"_s << u"没有值"_s;
        QTest::newRow("semicolon") << u"postgresql://desk@host/house?application_name=a%3Bb"_s << u"分号"_s;
        QTest::newRow("user twice") << u"postgresql://desk@host/house?user=bar"_s << u"写了两次"_s;
        QTest::newRow("option twice") << u"postgresql://desk@host/house?sslmode=require&sslmode=disable"_s
                                      << u"写了两次"_s;
        QTest::newRow("broken escape") << u"postgresql://desk@host/ho%zzuse"_s << u"不能识别"_s;
        QTest::newRow("not UTF-8") << u"postgresql://desk@host/%FF"_s << u"不能识别"_s;
        QTest::newRow("blank inside") << u"postgresql://desk@host/my house"_s << u"空格"_s;
        QTest::newRow("unclosed bracket") << u"postgresql://desk@[fe80::1/house"_s << u"主机"_s;
        QTest::newRow("two at signs") << u"postgresql://a@b@host/house"_s << u"%40"_s;
    }

    void refusesWhatLibpqWouldMisreadOrWhatMustNotBeWritten()
    {
        QFETCH(QString, url);
        QFETCH(QString, says);
        const Outcome<ServerAddress> address = ServerAddress::parse(url);
        QVERIFY(address.isRefusal());
        QVERIFY2(address.text().contains(says), qPrintable(address.text()));
    }

    void givesTheConnectionWhatTheAddressSays()
    {
        const Outcome<ServerAddress> address = ServerAddress::parse(
            u"postgresql://desk@host:6543/house?sslmode=require&application_name=it%27s%20a%20desk%5C"_s);
        QVERIFY(address.ok());
        {
            QSqlDatabase connection = QSqlDatabase::addDatabase(u"QPSQL"_s, u"configured"_s);
            address.value().configure(connection);
            QCOMPARE(connection.hostName(), u"host"_s);
            QCOMPARE(connection.port(), 6543);
            QCOMPARE(connection.databaseName(), u"house"_s);
            QCOMPARE(connection.userName(), u"desk"_s);
            QCOMPARE(connection.password(), QString());
            // libpq's quoting: a quote and a backslash are escaped.
            QCOMPARE(connection.connectOptions(), u"sslmode='require';application_name='it\\'s a desk\\\\'"_s);
            ServerAddress::parse(u"postgresql:///other"_s).value().configure(connection);
            QCOMPARE(connection.port(), -1); // libpq's default
            QCOMPARE(connection.connectOptions(), QString());
        }
        QSqlDatabase::removeDatabase(u"configured"_s);
        QCOMPARE(address.value().withDatabase(u"test"_s).url(),
            u"postgresql://desk@host:6543/test?sslmode=require&application_name=it%27s%20a%20desk%5C"_s);
    }

    void theFileKeepsTheAddress()
    {
        QTemporaryDir folder;
        const Outcome<std::optional<ServerAddress>> none = ServerAddressFile::read(folder.path());
        QVERIFY(none.ok());
        QVERIFY(!none.value()); // no file: the folder's data.db

        const ServerAddress address
            = ServerAddress::parse(u"postgres://desk@host:5433/house?sslmode=require"_s).value();
        QVERIFY(ServerAddressFile::write(folder.path(), address).ok());
        QFile file(folder.filePath(u"server.ini"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), "[server]\naddress=postgresql://desk@host:5433/house?sslmode=require\n");
        file.close();
        const Outcome<std::optional<ServerAddress>> read = ServerAddressFile::read(folder.path());
        QVERIFY(read.ok());
        QVERIFY(read.value() && *read.value() == address);
        // No temporary file is left beside it.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList { u"server.ini"_s });

        // Written by hand: blanks, quotes and Windows line ends are read too.
        QVERIFY(
            writeFile(file.fileName(), "; the house's server\r\n[server]\r\n  address = \"postgresql://a@b/c\"\r\n"));
        const Outcome<std::optional<ServerAddress>> byHand = ServerAddressFile::read(folder.path());
        QVERIFY2(byHand.ok(), qPrintable(byHand.text()));
        QCOMPARE(byHand.value()->url(), u"postgresql://a@b/c"_s);
    }

    void aBadFileIsRefusedNotTakenForNoServer()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"server.ini"_s);
        // A desk that ignored it would open data.db and work apart from the house.
        QVERIFY(writeFile(path, "[server]\n"));
        Outcome<std::optional<ServerAddress>> read = ServerAddressFile::read(folder.path());
        QVERIFY(read.isRefusal());
        QVERIFY2(read.text().contains(u"没有服务器地址"_s), qPrintable(read.text()));

        QVERIFY(writeFile(path, "[server]\naddress=postgresql://desk:secret@host/house\n"));
        read = ServerAddressFile::read(folder.path());
        QVERIFY(read.isRefusal());
        QVERIFY2(
            read.text().contains(u"server.ini"_s) && read.text().contains(u"不能写密码"_s), qPrintable(read.text()));

        QVERIFY(QFile::remove(path));
        QVERIFY(QDir(folder.path()).mkdir(u"server.ini"_s)); // a folder of that name
        read = ServerAddressFile::read(folder.path());
        QVERIFY(read.isRefusal());
        QVERIFY(QDir(folder.path()).rmdir(u"server.ini"_s));
        QVERIFY(QFile::link(folder.filePath(u"elsewhere"_s), path)); // a link to nothing
        read = ServerAddressFile::read(folder.path());
        QVERIFY(read.isRefusal());

        // Where the folder cannot be written, the old state stays and the failure is said.
        const Outcome<> written = ServerAddressFile::write(
            folder.filePath(u"missing/folder"_s), ServerAddress::parse(u"postgresql://a@b/c"_s).value());
        QVERIFY(written.isFailure());
        QVERIFY(written.text().contains(u"无法写入"_s));
    }

    // `tavrel --server URL` checks the address, writes it and starts no desk (no display is
    // needed); a bad address is said in Chinese and nothing is written.
    void theProgramWritesTheAddressItIsGiven()
    {
        QTemporaryDir folder;
        const QString data = folder.filePath(u"house"_s);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"QT_QPA_PLATFORM"_s);
        environment.remove(u"DISPLAY"_s);
        environment.remove(u"WAYLAND_DISPLAY"_s);
        program.setProcessEnvironment(environment);

        program.start(u"" TAVREL_PROGRAM ""_s,
            { u"--data-dir"_s, data, u"--server"_s, u"postgresql://desk@host/house?password=x"_s });
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), 2);
        QVERIFY(QString::fromUtf8(program.readAllStandardError()).contains(u"不能写密码"_s));
        QVERIFY(!QFileInfo::exists(data + u"/server.ini"_s));

        program.start(u"" TAVREL_PROGRAM ""_s,
            { u"--data-dir"_s, data, u"--server=postgres://desk@192.168.1.10:5432/house?sslmode=require"_s });
        QVERIFY(program.waitForFinished(30000));
        const QString said = QString::fromUtf8(program.readAllStandardOutput());
        QCOMPARE(program.exitCode(), 0);
        QVERIFY2(said.contains(u"已写入"_s), qPrintable(said));
        const Outcome<std::optional<ServerAddress>> read = ServerAddressFile::read(data);
        QVERIFY(read.ok() && read.value());
        QCOMPARE(read.value()->url(), u"postgresql://desk@192.168.1.10:5432/house?sslmode=require"_s);
        // Only the address: the desk did not start on the folder.
        QVERIFY(!QFileInfo::exists(data + u"/data.db"_s));
    }
};

QTEST_GUILESS_MAIN(TestServerAddress)
#include "tst_serveraddress.moc"
