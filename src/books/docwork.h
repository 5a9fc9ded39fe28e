#pragma once
// The document operations as several workstations run them on one server set: each names what it
// touches (its number, the goods of its lines, its partner), so that it waits only for operations on
// the same, and is run again from its outermost transaction when the server resolved a clash by
// failing it (core/worklocks.h). The stock-takes look at every goods item and date: they keep the set
// to themselves.
#include "books/docengine.h"

#include <QStringList>
#include <memory>

class KeyedWork;

// The keys of a document: its number, its lines' goods, its partner (`partner` when given, else the
// stored header's). Empty for the kinds that need the whole set.
QStringList documentKeys(DocKindId kind, const QString& djh, const QString& partner = QString());
// The KeyedWork to declare before the outermost transaction of an operation on the document (null for
// the kinds that need the whole set).
std::unique_ptr<KeyedWork> documentWork(DocKindId kind, const QString& djh, const QString& partner = QString());
// Inside the transaction: the document's keys read again and any not yet held locked (lines added by
// another desk between the first read and the transaction).
void relockDocument(DocKindId kind, const QString& djh, const QString& partner = QString());
// The same with the lines' goods already read under the number's lock (with the header): no read of its own.
void relockDocument(DocKindId kind, const QString& djh, const QString& partner, const QStringList& goods);

// The single runs the public operations of docengine.h retry.
DocResult auditDocumentOnce(DocKindId kind, const QString& djh, const AuditOptions& options);
DocResult unauditDocumentOnce(DocKindId kind, const QString& djh);
DocResult saveHeaderOnce(DocKindId kind, const QString& djh, const QVariantMap& fields, int lineCount,
                         QString* savedNumber);
DocResult deleteDocumentOnce(DocKindId kind, const QString& djh);
DocResult deleteLineOnce(DocKindId kind, const QString& djh, qint64 lineId, bool* headerGone);
DocResult moveBasketToDocumentOnce(DocKindId kind, const QString& djh, int* added);

// The number a new document is saved under: `djh` when no other desk saved or filled it meanwhile, else
// the next free one of its kind and date, with the operator's unsaved lines moved to it. Inside the
// save's transaction, the number's key held.
QString claimDocumentNumber(DocKindId kind, const QString& djh, const QString& date);
