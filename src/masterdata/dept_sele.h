#pragma once
#include "masterdata/dictwindow.h"

// Adds or renames a department ("部门信息"); FormMode "add" or "modi".
class TF_Dept_Sele : public DictAddDialog {
    Q_OBJECT
public:
    explicit TF_Dept_Sele(QWidget* parent = nullptr);

public Q_SLOTS:
    void FormActivate() override;

protected:
    bool mayChange() const override;
    bool saveName(const QString& name) override;
    QString nameMessage() const override { return QStringLiteral("部门名称必须填写！"); }

private:
    QString m_mode;
};
