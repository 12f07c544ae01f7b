#pragma once
// A PDF shown in a window, page after page, fitted to the width.

#include "Controls.h"

#include <string>

class QPdfDocument;

class TPdfView : public TWinControl {
public:
    explicit TPdfView(TWinControl* parent);
    ~TPdfView() override;
    // False when the file is missing or is not a PDF; the view is then empty.
    bool LoadFile(const std::string& path);
    void CloseFile();
    int PageCount() const;
    const std::string& FileName() const { return m_file; }

private:
    QPdfDocument* m_document;
    std::string m_file;
};
