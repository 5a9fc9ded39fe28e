/*
 * Turns typed passwords into libsodium argon2 hash strings and checks typed text against the a_pwd
 * column, which may hold a hash, plain text or nothing. Every path first reduces the typed text to
 * its stored form, so the same trimming and escaping apply when writing and when comparing. Sodium
 * is started lazily, and only on the paths that hash or verify.
 */
#include "security/password.h"

#include "core/dberror.h"
#include "core/helpers.h"

#include <sodium.h>

namespace {

void ensureSodium() {
    // The static makes sodium_init run once per process; a failed start leaves rc at -1, so every
    // later call throws again.
    static const int rc = sodium_init();  // 0 first time, 1 when already done, -1 on failure
    if (rc < 0) throw DbError(QStringLiteral("密码库初始化失败"));
}

bool isHash(const QString& stored) { return stored.startsWith(QLatin1String("$argon2")); }

}  // namespace

QString passwordStoredForm(const QString& typed) { return safeSqlTextLite(typed.trimmed()); }

QString hashPassword(const QString& typed) {
    const QString form = passwordStoredForm(typed);
    if (form.isEmpty()) return QString();
    ensureSodium();
    const QByteArray pw = form.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw DbError(QStringLiteral("内存不足，无法保存密码"));
    return QString::fromLatin1(out);
}

bool passwordMatches(const QString& storedColumn, const QString& typed) {
    const QString form = passwordStoredForm(typed);
    // An empty column means no password: only typed text that trims to nothing matches it.
    if (storedColumn.isEmpty()) return form.isEmpty();
    if (!isHash(storedColumn)) return storedColumn == form;
    if (form.isEmpty()) return false;
    ensureSodium();
    const QByteArray hash = storedColumn.toLatin1();
    const QByteArray pw = form.toUtf8();
    // crypto_pwhash_str output, with its terminator, fits in STRBYTES, so a longer column value is
    // refused without being verified.
    if (hash.size() >= crypto_pwhash_STRBYTES) return false;
    return crypto_pwhash_str_verify(hash.constData(), pw.constData(), static_cast<unsigned long long>(pw.size())) == 0;
}

bool passwordNeedsRehash(const QString& storedColumn) { return !storedColumn.isEmpty() && !isHash(storedColumn); }
