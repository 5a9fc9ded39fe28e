#pragma once
// The supplier and customer imports: one window over the two sides of PartnerSide.
#include "masterdata/mappedimport.h"

struct PartnerSide;

class PartnerImportDialog : public MappedImportDialog {
    Q_OBJECT
public:
    PartnerImportDialog(const PartnerSide& side, QWidget* parent);

protected:
    QVector<MappedRow> candidates() override;
    QSet<QString> existingKeys() const override;
    QString refusal(const MappedRow& row, const QSet<QString>& known) const override;
    QStringList keys(const MappedRow& row) const override;
    QString importRow(MappedRow& row, const QSet<QString>& known) override;

private:
    QString storedName(const MappedRow& row) const;
    const PartnerSide& m_side;
};
