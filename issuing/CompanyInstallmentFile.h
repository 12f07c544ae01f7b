#pragma once
// The company's installment file, db/<company key>/parcialidades.db of the store library: made
// with its tables at every opening of the company, and again by a save of a stamped document that
// finds it gone (removed while the company is open, or a road run before any opening). The store's
// own save stores nothing in a missing file and says nothing, so every save goes through here.

#include <functional>
#include <string>

namespace CompanyInstallmentFile {

// <company folder>/parcialidades.db
std::string Path(const std::string& companyFolder);

// The company's folder, the file and its tables, each made when missing; what exists stays as it
// is. Throws, naming the file, when they cannot be made. Run before a store's look-up too: the store
// reads a file without its tables as a failure.
void Make(const std::string& companyKey, const std::string& companyFolder);

// Runs `save`, one save of the store library given the company's key and folder, on the file made
// first as the opening makes it. Throws, naming the file, when it cannot be made or written, or
// when it is not there once saved (the store then saved nothing).
void Save(const std::string& companyKey, const std::string& companyFolder,
          const std::function<void(const char16_t* key, const char16_t* folder)>& save);

} // namespace CompanyInstallmentFile
