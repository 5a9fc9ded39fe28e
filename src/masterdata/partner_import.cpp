/*
 * Imports supplier or customer rows from a spreadsheet into their partner table, through one
 * MappedImportDialog subclass driven by a PartnerSide. The base dialog calls candidates for the
 * sheet rows worth listing, existingKeys once for the names already stored, refusal and keys per
 * row to reject blanks and duplicates, and importRow for each accepted row. Duplicates are found
 * by lowercased names cut to the stored length, so the check matches what importRow writes. Before
 * each partner is added, importRow creates any missing supplier-type and zone rows it names.
 */
#include "masterdata/partner_import.h"

#include "core/datamodule.h"
#include "core/helpers.h"
#include "masterdata/ghsgl_import.h"
#include "masterdata/khgl_import.h"
#include "masterdata/partner.h"

namespace {
// hasLevels alone decides the side, so every caption, note and template file name here is either
// all customer or all supplier wording.
MappedImportDialog::Shape shapeOf(const PartnerSide& side) {
    const bool customers = side.hasLevels;
    return {side.table,
            side.nameCol(),
            customers ? QStringLiteral("客户资料") : QStringLiteral("供货商资料"),
            customers ? QStringLiteral("客户名称") : QStringLiteral("供货商名称"),
            customers ? QStringLiteral("说明：不能导入重复的客户名称") : QStringLiteral("说明：不能导入重复的供货商名称"),
            customers ? QStringLiteral("客户模板.xls") : QStringLiteral("供货商模板.xls"),
            side.queryName};
}

// A dictionary row (supplier type, zone) for a text not yet known.
void ensureDictionaryRow(const QString& table, const QString& prefix, const QString& text) {
    // An empty cell makes no dictionary row, so a partner imported without a type or zone adds
    // nothing here.
    if (text.isEmpty()) return;
    // The name must match exactly; only when no row carries it is one inserted, with a new code
    // from getNewSn and its default flag 0.
    if (!getSqlValue(QStringLiteral("select %1_name from %2 where %1_name=:t").arg(prefix, table), {{QStringLiteral("t"), text}})
             .isEmpty())
        return;
    execSql(QStringLiteral("insert into %1 (%2_sn,%2_name,%2_default) values (:sn,:t,0)").arg(table, prefix),
            {{QStringLiteral("sn"), getNewSn(table, prefix + QStringLiteral("_sn"))}, {QStringLiteral("t"), text}});
}
}  // namespace

PartnerImportDialog::PartnerImportDialog(const PartnerSide& side, QWidget* parent)
    : MappedImportDialog(shapeOf(side), parent), m_side(side) {}

QVector<MappedRow> PartnerImportDialog::candidates() {
    // Every sheet row whose name cell holds anything (blanks too: they are refused in the list).
    QVector<MappedRow> out;
    // -1 when the sheet has no column mapped to the name field; every row then reads as empty and
    // none is listed.
    const int c = m_fieldCol.value(m_side.nameCol(), -1);
    for (int r = 0; r < m_rows.size(); ++r) {
        const QString raw = c >= 0 && c < m_rows.at(r).size() ? m_rows.at(r).at(c) : QString();
        if (raw.isEmpty()) continue;
        // A whitespace-only name keeps its raw text as the list text, so it still appears and
        // refusal rejects it; any other name is listed trimmed.
        out.append({r, raw.trimmed().isEmpty() ? raw : raw.trimmed(), {}});
    }
    return out;
}

QString PartnerImportDialog::storedName(const MappedRow& row) const {
    // Cut to 64 characters, the same length importRow stores, so a sheet name longer than that is
    // compared as it will be saved.
    return cell(row.sheetRow, m_side.nameCol()).left(64);
}

QSet<QString> PartnerImportDialog::existingKeys() const {
    // Names as stored, compared without case as the add dialogs do.
    QSet<QString> out;
    DataQuery q(QStringLiteral("ADOConn"));
    q.setSql(QStringLiteral("select %1 from %2").arg(m_side.nameCol(), m_side.table));
    q.open();
    for (q.first(); !q.eof(); q.next()) out.insert(q.asString(m_side.nameCol()).toLower());
    return out;
}

QString PartnerImportDialog::refusal(const MappedRow& row, const QSet<QString>& known) const {
    const QString noun = m_side.hasLevels ? QStringLiteral("客户") : QStringLiteral("供货商");
    // The empty-name check comes first, so a blank row is reported as empty rather than as a
    // duplicate.
    if (cell(row.sheetRow, m_side.nameCol()).isEmpty()) return QStringLiteral("导入失败,%1名称不能为空!").arg(noun);
    for (const QString& key : keys(row))
        if (known.contains(key)) return QStringLiteral("导入失败,%1已经存在!").arg(noun);
    return {};
}

// The name as the sheet holds it, and as the add dialog would have stored it (a partner typed by hand
// is the same partner).
QStringList PartnerImportDialog::keys(const MappedRow& row) const {
    const QString name = storedName(row).toLower();
    const QString typed = safeSqlTextLite(name);
    // When safeSqlTextLite changes nothing, one key is enough; otherwise both the sheet form and
    // the typed form are checked against the stored names.
    return typed == name ? QStringList{name} : QStringList{name, typed};
}

QString PartnerImportDialog::importRow(MappedRow& row, const QSet<QString>&) {
    const int r = row.sheetRow;
    const QString p = m_side.prefix;
    PartnerValues v;
    v.asIs = true;
    // The left() lengths cut each value to its stored width before addPartner sees it.
    v.name = cell(r, m_side.nameCol()).left(64);
    v.lxr = cell(r, p + QStringLiteral("_lxr")).left(16);
    v.tele = cell(r, p + QStringLiteral("_tele")).left(32);
    v.address = cell(r, p + QStringLiteral("_address")).left(64);
    v.note = cell(r, p + QStringLiteral("_note")).left(200);
    v.zone = cell(r, QStringLiteral("z_name")).left(16);
    if (m_side.hasLevels) {
        // A known level by its name; anything else is the retail level "1000".
        v.typeSn = getSqlValue(QStringLiteral("select kt_sn from jxc_khtype where kt_name=:n"),
                               {{QStringLiteral("n"), cell(r, QStringLiteral("kt_name")).left(16)}});
    } else {
        // Suppliers carry the type by name, so a new name gets its jxc_ghstype row just below.
        v.typeName = cell(r, QStringLiteral("gt_name")).left(16);
        ensureDictionaryRow(QStringLiteral("jxc_ghstype"), QStringLiteral("gt"), v.typeName);
    }
    // The zone row is ensured for both sides before the partner that names it is added.
    ensureDictionaryRow(QStringLiteral("jxc_zone"), QStringLiteral("z"), v.zone);
    const QString refused = addPartner(m_side, v);
    // A refusal from addPartner is raised as DbError, so the row is not reported as imported.
    if (!refused.isEmpty()) throw DbError(refused);
    return row.listText;
}

TF_Ghsgl_Import::TF_Ghsgl_Import(QWidget* parent) : PartnerImportDialog(PartnerSide::supplier(), parent) {
    setObjectName(QStringLiteral("F_Ghsgl_Import"));
    setWindowTitle(QStringLiteral("导入供货商信息"));
}

TF_Khgl_Import::TF_Khgl_Import(QWidget* parent) : PartnerImportDialog(PartnerSide::customer(), parent) {
    setObjectName(QStringLiteral("F_Khgl_Import"));
    setWindowTitle(QStringLiteral("导入客户数据"));
}
