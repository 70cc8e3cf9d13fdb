#pragma once
// The keyboard focus mark: a 2-pixel outline in the accent colour, 1 pixel outside the edge of
// the button, field or choice list that the keyboard moved the focus to. A click shows no mark.

#include <QPointer>
#include <QWidget>

namespace bw {

class FocusRing : public QWidget {
  Q_OBJECT
 public:
  explicit FocusRing(QWidget* window);
  QWidget* target() const { return target_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void follow(QWidget* widget, Qt::FocusReason reason);
  void place();
  QPointer<QWidget> target_;
};

}  // namespace bw
