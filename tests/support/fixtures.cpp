#include "support/fixtures.h"

#include "core/popupkeys.h"
#include "core/qtwords.h"
#include "core/desktop.h"
#include "mainwindow/startup.h"

QApplication* ensureApp() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
    static int argc = 1;
    static char name[] = "jxc_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* app = new QApplication(argc, argv);
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPointSize(10);
    app->setFont(f);
    installChineseTranslations(*app);
    installHelpKey(*app);
    installPopupKeyGuard(*app);
    installMissingQtWords(*app);
    return app;
}

QStringList ScriptedMessages::texts() const {
    QStringList out;
    for (const auto& s : shown) out << s.text;
    return out;
}

void AppFixture::SetUp() {
    ensureApp();
    m_dir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_dir->isValid());
    G.reset();
    G.programDir = m_dir->path();
    m_now = QDateTime(QDate(2026, 3, 15), QTime(10, 30, 45, 123));
    AppClock::setNow([this] { return m_now; });
    setMessageSeam(&msgs);
    m_dm = std::make_unique<TF_DataModule>(m_dir->path());
    ensureDataFiles(m_dir->path());
    connectDb(QStringLiteral("jxc.mdb"));
    G.CurrentAdmin = QStringLiteral("admin");
    G.CurrentRoleSn = QStringLiteral("100001");
    G.CurrentZtDbName = QStringLiteral("jxc.mdb");
    G.CurrentZtName = QStringLiteral("默认帐套");
    G.LoggedIn = QStringLiteral("1");
}

void AppFixture::TearDown() {
    setShowFormHook({});
    destroyForms();
    m_dm.reset();
    setMessageSeam(nullptr);
    AppClock::setNow({});
    G.reset();
}

QString AppFixture::dataPath(const QString& file) const { return m_dir->path() + QStringLiteral("/data/") + file; }

int AppFixture::count(const QString& table, const QString& where) {
    return getSqlValue(QStringLiteral("select count(*) from ") + table + (where.isEmpty() ? QString() : " where " + where))
        .toInt();
}
