/*
 * Keeps pictures resized to the list's width and height, each under its position in a vector.
 * AddFromFile loads a file and passes it to Add, which does the resizing. Indexes outside the list
 * make Delete and Draw do nothing, GetBitmap return false and Icon return an empty icon.
 */
#include "ImgList.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

TImageList::TImageList(TComponent* owner) : TComponent(owner) {}

int TImageList::Add(const TBitmap& picture) {
    TBitmap scaled;
    // An empty picture is still appended as an empty bitmap, so it takes an index, and Icon gives
    // an empty icon for it.
    if (!picture.Empty())
        scaled.SetImage(
            picture.Image().scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_images.push_back(scaled);
    return Count() - 1;
}

int TImageList::AddFromFile(const std::string& path) {
    TBitmap picture;
    picture.LoadFromFile(path);
    return Add(picture);
}

void TImageList::Delete(int index) {
    if (index >= 0 && index < Count())
        m_images.erase(m_images.begin() + index);
}

bool TImageList::GetBitmap(int index, TBitmap& picture) const {
    if (index < 0 || index >= Count())
        return false;
    picture = m_images[size_t(index)];
    return true;
}

void TImageList::Draw(TCanvas& canvas, int x, int y, int index) const {
    if (index >= 0 && index < Count())
        canvas.Draw(x, y, m_images[size_t(index)]);
}

QIcon TImageList::Icon(int index) const {
    if (index < 0 || index >= Count() || m_images[size_t(index)].Empty())
        return QIcon();
    return QIcon(QPixmap::fromImage(m_images[size_t(index)].Image()));
}
