#pragma once
// A few customers and suppliers with registrations, receipts and payments in the current month, for
// tests and screenshots. Runs once per account set.
#include <QString>

void sampleAccounts();
// Codes of the sample partners (after sampleAccounts).
QString sampleCustomerSn();  // 华联超市
QString sampleSupplierSn();  // 恒通五金
