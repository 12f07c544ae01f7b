#pragma once
// The file that holds parent documents and their installments, shared by both store classes.
//
// Both tables are CHAR columns without constraints, so a UUID is stored as given. The indexes beside
// them only speed the lookups by UUID; rows are always read back in the order they were saved.

constexpr const char* InstallmentFileName = "parcialidades.db";
