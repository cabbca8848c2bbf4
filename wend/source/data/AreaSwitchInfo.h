#pragma once

#include "PsTypes.h"
#include "PsUtility.h"

#include <QByteArray>
#include <QObject>
#include <QVector>

namespace nuv::lodge::data {

namespace PS = nuv::lodge::sysex::PS;

// What the area switch infos need of the keyboard: the parameter reads and writes of
// the sound-editing communicator, raw MIDI, queued pauses, the return of the panel to
// its base screen and the timbre type of a part. The communicator installs one.
class AreaSwitchKeyboardLink : public PS::PsKeyboardLink
{
public:
    virtual void sendMidiMessage(const QByteArray &message) = 0;
    virtual void registerWaitCommand(int milliseconds, int priority) = 0;
    virtual bool goToBase() = 0;
    // -1 when the read fails.
    virtual int currentTimbre(unsigned part) = 0;
};

// How an editor page finds, follows and switches the area the keyboard is editing.
class AreaSwitchInfo : public QObject
{
public:
    explicit AreaSwitchInfo(QObject *parent = nullptr);

    virtual PS::Category category() const = 0;
    virtual unsigned psId() const = 0;
    virtual QVector<ushort> psBlock() const { return {}; }
    virtual int psIndex() const { return 0; }
    virtual unsigned listIndexToArea(unsigned index) const { return index; }
    virtual PS::Category getPageCategoryFromKeyboard() const = 0;
    virtual void getMemTypeAndAreaByPsArea(unsigned psArea, PS::MemType *memType,
                                           unsigned *area) const = 0;
    virtual bool getCurrentMemTypeAndAreaFromKeyboard(PS::MemType *memType, unsigned *area) const;
    virtual bool isAreaSwitchable() const = 0;
    virtual bool usesSpecialWay() const = 0;
    virtual int exeSpecialWay(unsigned area) const = 0;

    // -1 when the read fails.
    int getCurrentAreaFromKeyboard() const;

    // The link is not owned; null removes it, and every read then fails.
    static void setKeyboardLink(AreaSwitchKeyboardLink *link);
    static AreaSwitchKeyboardLink *keyboardLink();
};

class PerformanceAreaSwitchInfo : public AreaSwitchInfo
{
public:
    using AreaSwitchInfo::AreaSwitchInfo;

    PS::Category category() const override { return PS::SPEC; }
    unsigned psId() const override { return 0; }
    PS::Category getPageCategoryFromKeyboard() const override { return PS::PATCH; }
    void getMemTypeAndAreaByPsArea(unsigned psArea, PS::MemType *memType,
                                   unsigned *area) const override;
    bool isAreaSwitchable() const override { return true; }
    bool usesSpecialWay() const override { return true; }
    // Brings the panel to its base screen and selects the stage setting by MIDI
    // channel messages; 1 when a step fails, before anything is changed.
    int exeSpecialWay(unsigned area) const override;
};

class SettingAreaSwitchInfo : public AreaSwitchInfo
{
public:
    using AreaSwitchInfo::AreaSwitchInfo;

    PS::Category category() const override { return PS::NO_CATEGORY; }
    unsigned psId() const override { return 0; }
    PS::Category getPageCategoryFromKeyboard() const override { return PS::SPEC; }
    void getMemTypeAndAreaByPsArea(unsigned psArea, PS::MemType *memType,
                                   unsigned *area) const override;
    bool getCurrentMemTypeAndAreaFromKeyboard(PS::MemType *memType, unsigned *area) const override;
    bool isAreaSwitchable() const override { return false; }
    bool usesSpecialWay() const override { return false; }
    int exeSpecialWay(unsigned) const override { return 0; }
};

class ToneAreaSwitchInfo : public AreaSwitchInfo
{
public:
    using AreaSwitchInfo::AreaSwitchInfo;

    PS::Category category() const override { return PS::PATCH; }
    unsigned psId() const override { return 228; }
    QVector<ushort> psBlock() const override { return {ushort(m_part)}; }
    unsigned listIndexToArea(unsigned index) const override;
    PS::Category getPageCategoryFromKeyboard() const override;
    void getMemTypeAndAreaByPsArea(unsigned psArea, PS::MemType *memType,
                                   unsigned *area) const override;
    bool isAreaSwitchable() const override { return true; }
    bool usesSpecialWay() const override { return false; }
    int exeSpecialWay(unsigned) const override { return 0; }

    // A TONE number from 1170 up is a user tone.
    static void toneNumToMemTypeAndArea(unsigned toneNum, PS::Category *category, bool *isPreset,
                                        unsigned *area);

    // Set by the page builder: the page's category (TONE, or one tone kind) and the
    // keyboard part whose tone the page edits.
    PS::Category m_category = PS::TONE;
    int m_part = 0;
};

} // namespace nuv::lodge::data
