#pragma once
// TImageList: a numbered list of small pictures of one size, for actions, tool bars and trees.

#include "Graphics.h"

#include <vector>

class QIcon;

class TImageList : public TComponent {
public:
    explicit TImageList(TComponent* owner);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void SetWidth(int width) { m_width = width; }
    void SetHeight(int height) { m_height = height; }
    int Count() const { return int(m_images.size()); }
    // Returns the index of the new picture, scaled to the list's size.
    int Add(const TBitmap& picture);
    // Loads a BMP or JPEG file; throws Exception when it cannot be read.
    int AddFromFile(const std::string& path);
    void Delete(int index);
    void Clear() { m_images.clear(); }
    // Copies picture `index` into `picture`; false when there is none.
    bool GetBitmap(int index, TBitmap& picture) const;
    void Draw(TCanvas& canvas, int x, int y, int index) const;
    QIcon Icon(int index) const;

private:
    int m_width = 16;
    int m_height = 16;
    std::vector<TBitmap> m_images;
};
