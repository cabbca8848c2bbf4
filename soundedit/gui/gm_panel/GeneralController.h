#pragma once

#include <QByteArray>
#include <QWidget>

class Ui_GeneralController;

namespace nuv::velk::gui {

// A test window that sends single, hand-picked MIDI messages built from its controls
// at the moment the user acts. It keeps no state besides its widgets.
class GeneralController : public QWidget
{
    Q_OBJECT

public:
    static GeneralController *instance();
    static void showForm();

    explicit GeneralController(QWidget *parent = nullptr);
    ~GeneralController() override;

    void send_msg(QByteArray bytes);
    void initialize();
    void initializekey();

    Ui_GeneralController *form() const { return ui; }

    // Bytes of a manual message text: its complete groups read as hexadecimal; empty
    // when a group is not two hexadecimal digits.
    static QByteArray parseManualMessage(const QString &text, bool *ok = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void key_pressed();
    void key_clicked();
    void key_released();
    void radio_checked();
    void button_basic_pushed();
    void button_switch_pushed();
    void button_mode_pushed();
    void button_PAR_pushed();
    void button_RevAll_pushed();
    void button_ChoAll_pushed();
    void button_GSReset_pushed();
    void slider_ASS_moved(int value);
    void slider_master_moved(int value);
    void slider_BasicAfter_moved(int value);
    void slider_RevCho_moved(int value);
    void slider_nomessage_moved(int value);
    void combo_change(int index);
    void spinbox_change(int value);
    void spinbox_with_slider(int value);
    void mmsender_change(QString text);

private:
    int channel() const;
    QString senderName() const;
    int keyNote() const;

    Ui_GeneralController *ui;
};

} // namespace nuv::velk::gui
