#pragma once
// The point of issue of any document kind: its branch row, seal material and address, and whether
// its certificate has expired. A road calls LoadBranch with the branch box's text, shows its own
// message when it gives false, then CertificateExpired(branch.certificateFile) and
// LoadBranchAddress; the values are bound, never put into the SQL text.

#include "IssueRun.h"

#include <string>

namespace IssueBranch {

// The branch row (sucname equal to the trimmed text, letter case ignored) and its seal through
// LeeSelloSucursal; false when there is no such row or no seal material.
bool LoadBranch(const TIssueCompany& company, const std::string& branchText, TBranchData& branch);
// Today is on or after the certificate's expiry date. Throws when the certificate cannot be read.
bool CertificateExpired(const std::string& certificateFile);
// The branch address of dbdirsuc (sucname equal to the text as given), when there is one.
void LoadBranchAddress(const TIssueCompany& company, const std::string& branchText, TBranchData& branch);

} // namespace IssueBranch
