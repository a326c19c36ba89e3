#pragma once

#include <QString>

class TConfigViteItem;

// What the catalogue manager sets on a tile it has just made an item for. The tile view's
// tiles implement it, so the manager stays free of widget code.
class ItemTile
{
public:
    virtual ~ItemTile() = default;
    virtual void SetCaption(const QString &caption) = 0;
    virtual void setData(TConfigViteItem *item) = 0;
    virtual void setHint(const QString &hint) = 0;
    // Raises AppError naming the file when it exists but cannot be decoded.
    virtual void setImageFile(const QString &imageFile) = 0;
};
