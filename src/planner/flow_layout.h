#pragma once
// Items in a row that wraps onto further lines when the space is too narrow. One stretch point
// may be set: the items after it stand at the right end of their line.

#include <QLayout>
#include <QList>

namespace bw {

class FlowLayout : public QLayout {
 public:
  explicit FlowLayout(QWidget* parent, int spacing = 8);
  ~FlowLayout() override;

  void addItem(QLayoutItem* item) override;
  // The items added after this call stand at the right end of their line.
  void addStretchPoint() { stretchAt_ = items_.size(); }
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override { return items_.value(index); }
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

 private:
  int arrange(const QRect& rect, bool apply) const;
  QList<QLayoutItem*> items_;
  qsizetype stretchAt_ = -1;
  int gap_;
};

}  // namespace bw
