#pragma once

#include "DspAlgorithm.h"
#include "EditorWidgetBase.h"
#include "ToneEditDelegate.h"
#include "ToneWorkers.h"
#include "WaveArea.h"
#include "WaveLayout.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QMediaPlayer>
#include <QPair>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include "LastEditStore.h"

#include <QSettings>
#include <QSharedPointer>
#include <QStringList>
#include <QThread>
#include <QThreadPool>
#include <QUrl>
#include <QVariant>
#include <QVector>

#include <climits>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class Ui_ToneEditorWidgetForPublish;
class QAbstractSlider;
class QBuffer;
class QComboBox;
class QDial;
class QLabel;
class QSpinBox;
class QMessageBox;
class QThreadPool;
class QTimer;

namespace nuv::lodge::gui {
class FileChooser;
}

namespace nuv::lodge::data {
class KeyboardInfo;
}

namespace nuv::velk::gui {

class DataNameLineEdit;

// The page on which the user builds a user tone from wave files, writes it, follows
// the keyboard's load and then edits the loaded tone live.
class ToneEditorWidgetForPublish : public EditorWidgetBase
{
    Q_OBJECT
public:
    struct UIWaveParameter
    {
        qint16 volume = 0;
        qint8 originalKeyName = 0;
        qint8 originalKeyOctave = 0;
        qint16 cent = 0;
        qint8 importChannel = 0;
    };

    struct LayerWave
    {
        UIWaveParameter parameter;
        QUrl dataPath;
        WaveArea::KeyVelocityRange range;
        // A wave converted at its drop: the file dropped and what it held.
        QUrl sourcePath;
        QString sourceFormat;
        // What the wave's file holds, when it has been read.
        nuv::velk::data::SampleFacts facts;
        // Its file was gone or could not be read when it was last looked for.
        WaveArea::FileState fileState = WaveArea::Present;
        // Its file is being converted or read for its facts.
        bool awaits(const QUrl &file) const
        {
            return fileState == WaveArea::Present && dataPath == file
                    && (sourcePath == file || !facts.known);
        }
        bool awaiting() const { return awaits(dataPath); }
    };

    // The panel sheet and the hosting page's sheet given here reach the editing part of
    // the form when that part is first shown (the tone-type choice before it needs none).
    explicit ToneEditorWidgetForPublish(QWidget *parent = nullptr,
                                        const QString &styleSheet = QString(),
                                        const QString &hostStyleSheet = QString());
    ~ToneEditorWidgetForPublish() override;

    void applyPanelStyleSheet(const QString &sheet) override;
    QString panelStyleSheet() const { return m_panelStyleSheet; }
    QString hostStyleSheet() const { return m_hostStyleSheet; }

    int getEnvelopeData(int step, unsigned int type, bool level) override;
    void initialize() override;
    void reload() override;
    void setPsDataValueFromParts(QWidget *parts, QString value) override;
    void reloadListItems_Substance() override;
    void setPsDataByLink(nuv::velk::data::PsDataContainer *source, const QString &key) override;
    void reloadWidget(EditorPartsMixin *parts) override;
    nuv::lodge::sysex::PS::Category category() const override;

    DataNameLineEdit *nameLineEdit() const { return toneNameEdit; }
    QWidget *commonBase() const { return nullptr; }
    QWidget *portamentoWidget() const { return nullptr; }
    void toneBaseSetupForLayerTone() { }
    void setDummyTabWidgetId();

    // Unit rules shared by the wave, melody, drum and store code.
    static int Cent(int steps);
    static int TGFineTune(int cents);
    static int OriginalKey(int keyLow, int keyHigh);
    static unsigned int centredLevelValue(int control);
    static int centredLevelControl(unsigned int stored);
    static unsigned int timeValue(int control);
    static int timeControl(unsigned int stored);

    int getPitchLevel(int step);
    int getPitchTime(int step);
    int getFilterLevel(int step);
    int getFilterTime(int step);
    int getAmpLevel(int step);
    int getAmpTime(int step);
    static QList<int> getBlockSeqList(QString name);

    int dspParameterUIValue(int j, int stored);
    int dspParameterPSValue(int j, int shown);

    // Tone-wide melody accessors: no control is touched.
    void setToneReverbSend(int value);
    void setToneChorusSend(int value);
    void setToneDelaySend(int value);
    void setTonePanPosition(int value);
    void setToneDynamicPanning(int value);
    void setTonePortamentoMode(int value);
    void setTonePortamentoTime(int value);
    void setToneStretchTune(int value);
    void getToneReverbSend(int *value);
    void getToneChorusSend(int *value);
    void getToneDelaySend(int *value);
    void getTonePanPosition(int *value);
    void getToneDynamicPanning(int *value);
    void getTonePortamentoMode(int *value);
    void getTonePortamentoTime(int *value);
    void getToneStretchTune(int *value);

    void setTonePitchEnvLevel(int step, int value);
    void setTonePitchEnvTime(int step, int value);
    void setToneFilterEnvLevel(int step, int value);
    void setToneFilterEnvTime(int step, int value);
    void setToneAmpEnvLevel(int step, int value);
    void setToneAmpEnvTime(int step, int value);

    // Instrument setters: they write key's instrument whatever the controls show.
    void setInstNoteOffMode(int key, int value);
    void setInstAssignGroup(int key, int value);
    void setInstDSP(int key, int value);
    void setInstReverbSend(int key, int value);
    void setInstChorusSend(int key, int value);
    void setInstDelaySend(int key, int value);
    void setInstCoarseTune(int key, int value);
    void setInstFineTune(int key, int value);
    void setInstCutoff(int key, int value);
    void setInstResonance(int key, int value);
    void setInstFilterEnvDepth(int key, int value);
    void setInstAmpVolume(int key, int value);
    void setInstAmpPan(int key, int value);
    void setInstPitchEnvLevel(int key, int step, int value);
    void setInstPitchEnvTime(int key, int step, int value);
    void setInstFilterEnvLevel(int key, int step, int value);
    void setInstFilterEnvTime(int key, int step, int value);
    void setInstAmpEnvLevel(int key, int step, int value);
    void setInstAmpEnvTime(int key, int step, int value);

    // Hex-layer accessors: the layer ones write or read the given layer whatever the
    // controls show; a getter leaves its outputs alone when the tone cannot be read.
    void setLayerOn(int layer, int value);
    void setLayerVelocityRangeLow(int layer, int value);
    void setLayerVelocityRangeHigh(int layer, int value);
    void setLayerStartTrigger(int layer, int value);
    void setLayerDSP(int layer, int value);
    void setLayerReverbSend(int layer, int value);
    void setLayerChorusSend(int layer, int value);
    void setLayerDelaySend(int layer, int value);
    void setLayerOctaveShift(int layer, int value);
    void setLayerCoarseTune(int layer, int value);
    void setLayerFineTune(int layer, int value);
    void setLayerPitchKeyFollow(int layer, int value);
    void setLayerPitchSplitShift(int layer, int value);
    void setLayerPitchLFOLayerDepth(int layer, int value);
    void setLayerFilterType(int layer, int value);
    void setLayerCutoff(int layer, int value);
    void setLayerResonance(int layer, int value);
    void setLayerFilterVelocitySence(int layer, int value);
    void setLayerFilterEnvDepth(int layer, int value);
    void setLayerFilterDecayTimeKeyFollow(int layer, int value);
    void setLayerFilterLowKeyFollow(int layer, int value);
    void setLayerFilterHighKeyFollow(int layer, int value);
    void setLayerFilterLFOLayerDepth(int layer, int value);
    void setLayerAmpVolume(int layer, int value);
    void setLayerAmpPan(int layer, int value);
    void setLayerAmpVelocitySence(int layer, int value);
    void setLayerAmpDecayTimeKeyFollow(int layer, int value);
    void setLayerAmpLowKeyFollow(int layer, int value);
    void setLayerAmpHighKeyFollow(int layer, int value);
    void setLayerAmpLFOLayerDepth(int layer, int value);
    void setLayerKeyRangeLow(int layer, int name, int octave);
    void setLayerKeyRangeHigh(int layer, int name, int octave);
    void setLayerPitchKeyFollowBase(int layer, int name, int octave);
    void setLayerFilterLowKeyFollowBase(int layer, int name, int octave);
    void setLayerFilterHighKeyFollowBase(int layer, int name, int octave);
    void setLayerAmpLowKeyFollowBase(int layer, int name, int octave);
    void setLayerAmpHighKeyFollowBase(int layer, int name, int octave);
    void setLayerPitchEnvLevel(int layer, int step, int value);
    void setLayerPitchEnvTime(int layer, int step, int value);
    void setLayerFilterEnvLevel(int layer, int step, int value);
    void setLayerFilterEnvTime(int layer, int step, int value);
    void setLayerAmpEnvLevel(int layer, int step, int value);
    void setLayerAmpEnvTime(int layer, int step, int value);
    void getLayerOn(int layer, int *value);
    void getLayerVelocityRangeLow(int layer, int *value);
    void getLayerVelocityRangeHigh(int layer, int *value);
    void getLayerStartTrigger(int layer, int *value);
    void getLayerDSP(int layer, int *value);
    void getLayerReverbSend(int layer, int *value);
    void getLayerChorusSend(int layer, int *value);
    void getLayerDelaySend(int layer, int *value);
    void getLayerOctaveShift(int layer, int *value);
    void getLayerCoarseTune(int layer, int *value);
    void getLayerFineTune(int layer, int *value);
    void getLayerPitchKeyFollow(int layer, int *value);
    void getLayerPitchSplitShift(int layer, int *value);
    void getLayerPitchLFOLayerDepth(int layer, int *value);
    void getLayerFilterType(int layer, int *value);
    void getLayerCutoff(int layer, int *value);
    void getLayerResonance(int layer, int *value);
    void getLayerFilterVelocitySence(int layer, int *value);
    void getLayerFilterEnvDepth(int layer, int *value);
    void getLayerFilterDecayTimeKeyFollow(int layer, int *value);
    void getLayerFilterLowKeyFollow(int layer, int *value);
    void getLayerFilterHighKeyFollow(int layer, int *value);
    void getLayerFilterLFOLayerDepth(int layer, int *value);
    void getLayerAmpVolume(int layer, int *value);
    void getLayerAmpPan(int layer, int *value);
    void getLayerAmpVelocitySence(int layer, int *value);
    void getLayerAmpDecayTimeKeyFollow(int layer, int *value);
    void getLayerAmpLowKeyFollow(int layer, int *value);
    void getLayerAmpHighKeyFollow(int layer, int *value);
    void getLayerAmpLFOLayerDepth(int layer, int *value);
    void getLayerKeyRangeLow(int layer, int *name, int *octave);
    void getLayerKeyRangeHigh(int layer, int *name, int *octave);
    void getLayerPitchKeyFollowBase(int layer, int *name, int *octave);
    void getLayerFilterLowKeyFollowBase(int layer, int *name, int *octave);
    void getLayerFilterHighKeyFollowBase(int layer, int *name, int *octave);
    void getLayerAmpLowKeyFollowBase(int layer, int *name, int *octave);
    void getLayerAmpHighKeyFollowBase(int layer, int *name, int *octave);
    void getLayerPitchEnvLevel(int layer, int step, int *value);
    void getLayerPitchEnvTime(int layer, int step, int *value);
    void getLayerFilterEnvLevel(int layer, int step, int *value);
    void getLayerFilterEnvTime(int layer, int step, int *value);
    void getLayerAmpEnvLevel(int layer, int step, int *value);
    void getLayerAmpEnvTime(int layer, int step, int *value);
    void setHexMode(int value);
    void getHexMode(int *value);
    void setHexVolume(int value);
    void getHexVolume(int *value);
    void setHexKeyOffVelocityMode(int value);
    void getHexKeyOffVelocityMode(int *value);
    void setHexLegato(int value);
    void getHexLegato(int *value);
    void setHexPitchBendMode(int value);
    void getHexPitchBendMode(int *value);
    void setHexDetune(int value);
    void getHexDetune(int *value);
    void setHexChromatic(int value);
    void getHexChromatic(int *value);
    void setHexPitchLockLayer(int pair, int value);
    void getHexPitchLockLayer(int pair, int *value);

public Q_SLOTS:
    void setDetachedWindowVisibles(bool visible) override;
    void resetWidgetTabPosition() override;
    virtual void reloadKeyOnTimbreNumberWidget(QString key);
    virtual void reloadKeyOffTimbreNumberWidget(QString key);

    void onAppInitializeFinished();
    void onSuccessMidiDeviceConnection();
    void onFailMidiDeviceConnection();
    void onTimeout();

    // Tone type choice.
    void on_timberSelectOKPushButton_clicked();
    void on_createNewToneButton_clicked();
    void on_monauralRadioButton_clicked();
    void on_stereoRadioButton_clicked();

    // Output and keyboard load.
    void on_outputEditTargetToneFileButton_clicked();
    void on_outputEditedToneFileButton_clicked();
    void onLoadCompleted();
    void onLoadInvalid();
    void onLoadedFileUnmatched();
    void onKeyboardNotResponding();
    void onLoadCheckRunning(bool running);
    void on_releaseWavePushButton_clicked();

    void waveLayoutChanged(bool assignable, WaveLayout::MelodyInfo &splits);

    // Tone files.
    void on_loadToneFileButton_clicked();
    void on_loadPresetPushButton_clicked();

    // Melody.
    void on_melodyReverbSendSpinBox_valueChanged(int value);
    void on_melodyChorusSendSpinBox_valueChanged(int value);
    void on_melodyDelaySendSpinBox_valueChanged(int value);
    void on_melodyPanPositionComboBox_currentIndexChanged(int index);
    void on_melodyDynamicPanningComboBox_currentIndexChanged(int index);
    void on_melodyPortamentoModeComboBox_currentIndexChanged(int index);
    void on_melodyPortamentoTimeSpinBox_valueChanged(int value);
    void on_melodyPitchBendModeComboBox_currentIndexChanged(int index);
    void on_melodyOctaveShiftSpinBox_valueChanged(int value);
    void on_melodyStretchTuneComboBox_currentIndexChanged(int index);
    void on_melodyCutoffSpinBox_valueChanged(int value);
    void on_melodyResonanceSpinBox_valueChanged(int value);
    void on_melodyFilterVelocitySenceSpinBox_valueChanged(int value);
    void on_melodyFilterEnvDepthSpinBox_valueChanged(int value);
    void on_melodyAmpVolumeSpinBox_valueChanged(int value);
    void on_melodyAmpVelocitySenceSpinBox_valueChanged(int value);
    void on_melodyPitchEnvInitialLevelSpinBox_valueChanged(int value);
    void on_melodyPitchEnvAttackTimeSpinBox_valueChanged(int value);
    void on_melodyPitchEnvReleaseLevelSpinBox_valueChanged(int value);
    void on_melodyPitchEnvReleaseTimeSpinBox_valueChanged(int value);
    void on_melodyFilterEnvInitialLevelSpinBox_valueChanged(int value);
    void on_melodyFilterEnvAttackLevelSpinBox_valueChanged(int value);
    void on_melodyFilterEnvAttackTimeSpinBox_valueChanged(int value);
    void on_melodyFilterEnvDecayLevelSpinBox_valueChanged(int value);
    void on_melodyFilterEnvDecayTimeSpinBox_valueChanged(int value);
    void on_melodyFilterEnvReleaseLevelSpinBox_valueChanged(int value);
    void on_melodyFilterEnvReleaseTimeSpinBox_valueChanged(int value);
    void on_melodyAmpEnvInitialLevelSpinBox_valueChanged(int value);
    void on_melodyAmpEnvAttackLevelSpinBox_valueChanged(int value);
    void on_melodyAmpEnvAttackTimeSpinBox_valueChanged(int value);
    void on_melodyAmpEnvDecayLevelSpinBox_valueChanged(int value);
    void on_melodyAmpEnvDecayTimeSpinBox_valueChanged(int value);
    void on_melodyAmpEnvReleaseTimeSpinBox_valueChanged(int value);
    void on_melodyPitchGraphicalEnvelopeAdjuster_cornerPosChanged(int index, int time, int level);
    void on_melodyFilterGraphicalEnvelopeAdjuster_cornerPosChanged(int index, int time, int level);
    void on_melodyAmpGraphicalEnvelopeAdjuster_cornerPosChanged(int index, int time, int level);

    // LFO and DSP.
    void on_lfoPitchFormComboBox_currentIndexChanged(int index);
    void on_lfoPitchRateSpinBox_valueChanged(int value);
    void on_lfoPitchDepthSpinBox_valueChanged(int value);
    void on_lfoPitchDelaySpinBox_valueChanged(int value);
    void on_lfoPitchRiseSpinBox_valueChanged(int value);
    void on_lfoPitchModDepthSpinBox_valueChanged(int value);
    void on_lfoFilterAmpFormComboBox_currentIndexChanged(int index);
    void on_lfoFilterAmpRateSpinBox_valueChanged(int value);
    void on_lfoFilterDepthSpinBox_valueChanged(int value);
    void on_lfoFilterDelaySpinBox_valueChanged(int value);
    void on_lfoFilterRiseSpinBox_valueChanged(int value);
    void on_lfoFilterModDepthSpinBox_valueChanged(int value);
    void on_lfoAmpDepthSpinBox_valueChanged(int value);
    void on_lfoAmpDelaySpinBox_valueChanged(int value);
    void on_lfoAmpRiseSpinBox_valueChanged(int value);
    void on_lfoAmpModDepthSpinBox_valueChanged(int value);
    void on_dspAlgorithmComboBox_currentIndexChanged(int index);
    void on_dspParameter1_changed(int value);
    void on_dspParameter2_changed(int value);
    void on_dspParameter3_changed(int value);
    void on_dspParameter4_changed(int value);
    void on_dspParameter5_changed(int value);
    void on_dspParameter6_changed(int value);
    void on_dspParameter7_changed(int value);
    void on_dspParameter8_changed(int value);
    void on_dspParameter9_changed(int value);
    void on_dspParameter10_changed(int value);
    void on_dspParameter11_changed(int value);
    void on_dspParameter12_changed(int value);
    void on_dspParameter13_changed(int value);
    void on_dspParameter14_changed(int value);
    void on_dspParameter15_changed(int value);
    void on_dspParameter16_changed(int value);

    // Drum instruments.
    void on_drumReverbSendSpinBox_valueChanged(int value);
    void on_drumChorusSendSpinBox_valueChanged(int value);
    void on_drumDelaySendSpinBox_valueChanged(int value);
    void on_drumPanPositionComboBox_currentIndexChanged(int index);
    void on_drumDynamicPanningComboBox_currentIndexChanged(int index);
    void on_instNoteOffModeComboBox_currentIndexChanged(int index);
    void on_instAssignGroupComboBox_currentIndexChanged(int index);
    void on_instDSPComboBox_currentIndexChanged(int index);
    void on_instReverbSendSpinBox_valueChanged(int value);
    void on_instChorusSendSpinBox_valueChanged(int value);
    void on_instDelaySendSpinBox_valueChanged(int value);
    void on_instCoarseTuneSpinBox_valueChanged(int value);
    void on_instFineTuneSpinBox_valueChanged(int value);
    void on_instPitchEnvInitialLevelSpinBox_valueChanged(int value);
    void on_instPitchEnvAttackTimeSpinBox_valueChanged(int value);
    void on_instCutoffSpinBox_valueChanged(int value);
    void on_instResonanceSpinBox_valueChanged(int value);
    void on_instFilterEnvDepthSpinBox_valueChanged(int value);
    void on_instFilterEnvInitialLevelSpinBox_valueChanged(int value);
    void on_instFilterEnvAttackLevelSpinBox_valueChanged(int value);
    void on_instFilterEnvAttackTimeSpinBox_valueChanged(int value);
    void on_instFilterEnvDecayLevelSpinBox_valueChanged(int value);
    void on_instFilterEnvDecayTimeSpinBox_valueChanged(int value);
    void on_instAmpVolumeSpinBox_valueChanged(int value);
    void on_instAmpPanSpinBox_valueChanged(int value);
    void on_instAmpEnvInitialLevelSpinBox_valueChanged(int value);
    void on_instAmpEnvAttackLevelSpinBox_valueChanged(int value);
    void on_instAmpEnvAttackTimeSpinBox_valueChanged(int value);
    void on_instAmpEnvDecayLevelSpinBox_valueChanged(int value);
    void on_instAmpEnvDecayTimeSpinBox_valueChanged(int value);
    void on_instPitchGraphicalEnvelopeAdjuster_cornerPosChanged(int index, int time, int level);
    void on_instFilterGraphicalEnvelopeAdjuster_cornerPosChanged(int index, int time, int level);
    void on_instAmpGraphicalEnvelopeAdjuster_cornerPosChanged(int index, int time, int level);
    void copyInstParameter(int srcKey, int dstKey);

    // Wave areas.
    void on_waveLayout_selectionChanged();
    void onWaveAreaDeleted(WaveArea *wave_area, bool last);
    void onWaveConverted(const QUrl &source, const QUrl &copy, const QString &format,
                         const nuv::velk::data::SampleFacts &facts);
    void onWaveAreaRefused(WaveArea *wave_area);
    void onWaveConversionRefused(const QUrl &source, const QString &problem, bool told);
    void onWaveFileMissing(const QUrl &file, WaveArea::FileState state);
    // A wave whose copy is still being made, shown or in a hex layer's list.
    bool awaitingWaveCopy() const;
    void startMediaWarmUp();
    void on_waveVolumeSpinBox_valueChanged(int value);
    void on_waveOriginalKeyNameComboBox_currentIndexChanged(int index);
    void on_waveOriginalKeyOctaveComboBox_currentIndexChanged(int index);
    void on_waveFineTuneSpinBox_valueChanged(int value);
    void on_melodyListenButton_clicked();
    void on_instListenButton_clicked();
    void on_keyScaleMinusPushButton_clicked();
    void on_keyScalePlusPushButton_clicked();

    // Hex layers.
    void on_layer1SelectRadioButton_clicked();
    void on_layer2SelectRadioButton_clicked();
    void on_layer3SelectRadioButton_clicked();
    void on_layer4SelectRadioButton_clicked();
    void on_layer5SelectRadioButton_clicked();
    void on_layer6SelectRadioButton_clicked();
    void on_layerListenButton_clicked();
    void on_hexChorusSendSpinBox_valueChanged(int value);
    void on_hexChromaticComboBox_currentIndexChanged(int index);
    void on_hexDelaySendSpinBox_valueChanged(int value);
    void on_hexDetuneSpinBox_valueChanged(int value);
    void on_hexDynamicPanningComboBox_currentIndexChanged(int index);
    void on_hexKeyOffVelocityModeComboBox_currentIndexChanged(int index);
    void on_hexLegatoComboBox_currentIndexChanged(int index);
    void on_hexModeComboBox_currentIndexChanged(int index);
    void on_hexPanPositionComboBox_currentIndexChanged(int index);
    void on_hexPitchBendModeComboBox_currentIndexChanged(int index);
    void on_hexPitchLockLayer12ComboBox_currentIndexChanged(int index);
    void on_hexPitchLockLayer34ComboBox_currentIndexChanged(int index);
    void on_hexPitchLockLayer56ComboBox_currentIndexChanged(int index);
    void on_hexPortamentoModeComboBox_currentIndexChanged(int index);
    void on_hexPortamentoTimeSpinBox_valueChanged(int value);
    void on_hexReverbSendSpinBox_valueChanged(int value);
    void on_hexStretchTuneComboBox_currentIndexChanged(int index);
    void on_hexVolumeSpinBox_valueChanged(int value);
    void on_layerDSPComboBox_currentIndexChanged(int index);
    void on_layerFilterTypeComboBox_currentIndexChanged(int index);
    void on_layerKeyRangeHighNameComboBox_currentIndexChanged(int index);
    void on_layerKeyRangeHighOctaveComboBox_currentIndexChanged(int index);
    void on_layerKeyRangeLowNameComboBox_currentIndexChanged(int index);
    void on_layerKeyRangeLowOctaveComboBox_currentIndexChanged(int index);
    void on_layerOnComboBox_currentIndexChanged(int index);
    void on_layerPitchKeyFollowBaseNameComboBox_currentIndexChanged(int index);
    void on_layerPitchKeyFollowBaseOctaveComboBox_currentIndexChanged(int index);
    void on_layerStartTriggerComboBox_currentIndexChanged(int index);
    void on_layerVelocityRangeHighSpinBox_valueChanged(int value);
    void on_layerVelocityRangeLowSpinBox_valueChanged(int value);
    void on_layerWaveFineTuneSpinBox_valueChanged(int value);
    void on_layerWaveImportChannelComboBox_currentIndexChanged(int index);
    void on_layerWaveOriginalKeyNameComboBox_currentIndexChanged(int index);
    void on_layerWaveOriginalKeyOctaveComboBox_currentIndexChanged(int index);
    void on_layerWaveVolumeSpinBox_valueChanged(int value);
    void on_layerReverbSendSpinBox_valueChanged(int value);
    void on_layerChorusSendSpinBox_valueChanged(int value);
    void on_layerDelaySendSpinBox_valueChanged(int value);
    void on_layerOctaveShiftSpinBox_valueChanged(int value);
    void on_layerCoarseTuneSpinBox_valueChanged(int value);
    void on_layerFineTuneSpinBox_valueChanged(int value);
    void on_layerPitchKeyFollowSpinBox_valueChanged(int value);
    void on_layerPitchSplitShiftSpinBox_valueChanged(int value);
    void on_layerPitchLFOLayerDepthSpinBox_valueChanged(int value);
    void on_layerCutoffSpinBox_valueChanged(int value);
    void on_layerResonanceSpinBox_valueChanged(int value);
    void on_layerFilterVelocitySenceSpinBox_valueChanged(int value);
    void on_layerFilterEnvDepthSpinBox_valueChanged(int value);
    void on_layerFilterDecayTimeKeyFollowSpinBox_valueChanged(int value);
    void on_layerFilterLowKeyFollowSpinBox_valueChanged(int value);
    void on_layerFilterHighKeyFollowSpinBox_valueChanged(int value);
    void on_layerFilterLFOLayerDepthSpinBox_valueChanged(int value);
    void on_layerAmpVolumeSpinBox_valueChanged(int value);
    void on_layerAmpPanSpinBox_valueChanged(int value);
    void on_layerAmpVelocitySenceSpinBox_valueChanged(int value);
    void on_layerAmpDecayTimeKeyFollowSpinBox_valueChanged(int value);
    void on_layerAmpLowKeyFollowSpinBox_valueChanged(int value);
    void on_layerAmpHighKeyFollowSpinBox_valueChanged(int value);
    void on_layerAmpLFOLayerDepthSpinBox_valueChanged(int value);
    void on_layerFilterLowKeyFollowBaseNameComboBox_currentIndexChanged(int index);
    void on_layerFilterLowKeyFollowBaseOctaveComboBox_currentIndexChanged(int index);
    void on_layerFilterHighKeyFollowBaseNameComboBox_currentIndexChanged(int index);
    void on_layerFilterHighKeyFollowBaseOctaveComboBox_currentIndexChanged(int index);
    void on_layerAmpLowKeyFollowBaseNameComboBox_currentIndexChanged(int index);
    void on_layerAmpLowKeyFollowBaseOctaveComboBox_currentIndexChanged(int index);
    void on_layerAmpHighKeyFollowBaseNameComboBox_currentIndexChanged(int index);
    void on_layerAmpHighKeyFollowBaseOctaveComboBox_currentIndexChanged(int index);
    void on_layerPitchEnvInitialLevelSpinBox_valueChanged(int value);
    void on_layerPitchEnvAttackLevelSpinBox_valueChanged(int value);
    void on_layerPitchEnvAttackTimeSpinBox_valueChanged(int value);
    void on_layerPitchEnvDecayLevelSpinBox_valueChanged(int value);
    void on_layerPitchEnvDecayTimeSpinBox_valueChanged(int value);
    void on_layerPitchEnvReleaseLevelSpinBox_valueChanged(int value);
    void on_layerPitchEnvReleaseTimeSpinBox_valueChanged(int value);
    void on_layerFilterEnvInitialLevelSpinBox_valueChanged(int value);
    void on_layerFilterEnvAttackLevelSpinBox_valueChanged(int value);
    void on_layerFilterEnvAttackTimeSpinBox_valueChanged(int value);
    void on_layerFilterEnvDecay1LevelSpinBox_valueChanged(int value);
    void on_layerFilterEnvDecay1TimeSpinBox_valueChanged(int value);
    void on_layerFilterEnvDecay2LevelSpinBox_valueChanged(int value);
    void on_layerFilterEnvDecay2TimeSpinBox_valueChanged(int value);
    void on_layerFilterEnvDecay3LevelSpinBox_valueChanged(int value);
    void on_layerFilterEnvDecay3TimeSpinBox_valueChanged(int value);
    void on_layerFilterEnvRelease1LevelSpinBox_valueChanged(int value);
    void on_layerFilterEnvRelease1TimeSpinBox_valueChanged(int value);
    void on_layerFilterEnvRelease2LevelSpinBox_valueChanged(int value);
    void on_layerFilterEnvRelease2TimeSpinBox_valueChanged(int value);
    void on_layerAmpEnvInitialLevelSpinBox_valueChanged(int value);
    void on_layerAmpEnvAttackLevelSpinBox_valueChanged(int value);
    void on_layerAmpEnvAttackTimeSpinBox_valueChanged(int value);
    void on_layerAmpEnvDecay1LevelSpinBox_valueChanged(int value);
    void on_layerAmpEnvDecay1TimeSpinBox_valueChanged(int value);
    void on_layerAmpEnvDecay2LevelSpinBox_valueChanged(int value);
    void on_layerAmpEnvDecay2TimeSpinBox_valueChanged(int value);
    void on_layerAmpEnvDecay3LevelSpinBox_valueChanged(int value);
    void on_layerAmpEnvDecay3TimeSpinBox_valueChanged(int value);
    void on_layerAmpEnvRelease1LevelSpinBox_valueChanged(int value);
    void on_layerAmpEnvRelease1TimeSpinBox_valueChanged(int value);
    void on_layerAmpEnvRelease2TimeSpinBox_valueChanged(int value);
    void on_layerPitchGraphicalEnvelopeAdjuster_cornerPosChanged(int index, int time, int level);
    void on_layerFilterGraphicalEnvelopeAdjuster_cornerPosChanged(int index, int time, int level);
    void on_layerAmpGraphicalEnvelopeAdjuster_cornerPosChanged(int index, int time, int level);
    void on_mediaPlayer_stateChanged(QMediaPlayer::State state);

public:
    // `inSightFirst`: the type's groups' controls parked by the restore come back where
    // the user sees them, the others in the passes after it.
    void setupTimbreUI(WaveLayout::TimbreType type, bool inSightFirst = false);
    // `made`: the type's sets already built, taken instead of building them again.
    void resetParameters(bool fromStore,
                         std::shared_ptr<nuv::velk::data::TimbreEditDelegate> made = {});
    void resetTimbreUI();
    void editInitialize(bool resetTone);
    // A failure's box ends with `trashed`: the older file went to the Trash all the same.
    bool checkSaveResult(nuv::velk::data::SaveResult result, const QString &trashed = QString());
    // Asked by nobody, so asked through the queue: the window goes on while the keyboard
    // is slow, silent or busy. One of each waits at a time; a size that never got asked
    // keeps what the page shows.
    void updateFreeSize();
    void updateDwlAreaSize();
    void freeSizeCame(std::optional<nuv::velk::data::ToneEditDelegate::SizeResult> free);
    void dwlAreaSizeCame(std::optional<nuv::velk::data::ToneEditDelegate::SizeResult> size);
    void hexLayerSupportCame(bool enabled);
    void checkDataSize();
    // Hands the page's values to the store's writer; `onceWritten` runs once the disk
    // holds them (or a later save's), never where the write failed.
    void saveLastEditStatus(std::function<void()> onceWritten = {});
    // The same, waited for: for an end (a quit, the session's). True when it went in.
    bool flushLastEditStatus();
    void loadLastEditStatus();
    void resetMelodyParameters(bool fromLastEditStatus);
    void resetDrumParameters(bool fromLastEditStatus);
    // The stored values of every drum instrument.
    void restoreInstValues();
    // Stores them in `drum`, on any thread while no other uses it (a restore's worker
    // does so in a drum not adopted yet): the values written, for the tone's edits.
    static std::vector<nuv::velk::data::ToneEditDelegate::Written>
    storeInstValues(nuv::velk::data::TimbreEditDelegate &drum,
                    const QMap<QString, QVariant> &values);
    void resetHexLayerParameters(bool fromLastEditStatus);
    void resetHexUIValue(int layer);
    void resetDrumUIValue(int key);
    void listenWave();
    void scaleUpKey();
    void scaleDownKey();
    void initHexLayerEditor();
    void saveLayerWaveParameter(int layer);
    void loadLayerWaveParameter(int layer);
    void loadToneFile();
    void openToneFile(const QString &path);

    Ui_ToneEditorWidgetForPublish *form() const { return ui; }
    nuv::velk::data::ToneEditDelegate &toneModel() { return toneEditDelegate; }
    QMediaPlayer &player();
    void listenRead(const QUrl &url, const QByteArray &bytes);
    // GStreamer, under the media player, is started (its plugin registry built on a first
    // run) once a process on a thread of its own after the window shows. Players made on
    // the GUI thread before it was ready: a first listen that waited for it.
    static bool mediaBackEndReady();
    static int coldPlayerStarts();
    LastEditStore &store() { return lastEditStatus; }
    // How long after the last change of a burst the store is written again, for an end
    // that no handler sees (a lost display, kill -9). Tests may shorten it.
    static int storeWriteDelay() { return s_storeWriteDelay; }
    static void setStoreWriteDelay(int milliseconds) { s_storeWriteDelay = milliseconds; }
    int downloadAreaMaxSize() const { return dwlAreaMaxSize; }
    // The keyboard's download area asked on this connection and not answered yet.
    bool downloadAreaAwaited() const { return m_dwlSizeRequest.alive(); }
    // The keyboard's free size asked on this connection and not answered yet.
    bool freeSizeAwaited() const { return m_freeSizeRequest.alive(); }
    const QHash<WaveArea *, UIWaveParameter> &waveParameters() const { return uiWaveParameters; }
    // A Convert, Save or Open is under way on the page's worker (an Open's chosen name
    // looked at too): the page is locked and shows that it waits until the outcome is shown.
    bool toneFileWorkRunning() const;
    // The last edit is read on the page's worker as the page is built and restored once
    // the window has painted first; the page is locked until then. The window's first
    // paint calls it; tests, whose pages are not shown, may call it themselves.
    void restoreLastEdit();
    // Before the first page is built: what a restore of the user's last edit will need
    // and the page cannot give a worker in time (a drum's templates) is begun on a worker.
    static void readAheadLastEdit();
    // The last edit has been restored, or another tone begun before it came.
    bool lastEditRestored() const { return !m_restoreRequest.alive(); }
    // Every control of the type's groups is back in its group.
    bool groupsWhole() const { return m_parkedControls.isEmpty(); }
    // Run at the end of each page's constructor: tests let the restore go there and wait
    // for it. Not for production code.
    static void setBuiltHook(std::function<void(ToneEditorWidgetForPublish &)> hook);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    void styleEditor();
    void parkHiddenPages();
    void unparkPage(QWidget *page);
    void unparkPagesLater();
    // The wave page's groups of the other types wait outside the editing part; the type's
    // own come back to their rows, with `framesOnly` without the controls parked apart.
    void parkOtherTypesGroups(WaveLayout::TimbreType type, bool framesOnly = false);
    QList<QWidget *> typeGroups(WaveLayout::TimbreType type) const;
    // Out of the form, in a hidden holder; back to its row. `controlsApart`: a group its
    // controls sit in by place has them parked in a holder of their own, to meet the rules
    // only as they come back (bringParkedControls); unparkGroup brings the group whole.
    void parkGroup(QWidget *group, bool controlsApart = false);
    void unparkGroup(QWidget *group);
    void unparkGroupFrame(QWidget *group);
    // Brings back parked controls in their order, up to `most`; `inSightOnly`: only those
    // the group shows on screen, the rest then marked to come back in later passes, and
    // at once when the user could see them (a scroll, a resize, a tab shown or torn off,
    // a lock or another type). Returns how many came back.
    int bringParkedControls(bool inSightOnly, int most = INT_MAX, QWidget *only = nullptr);
    void bringLateControlsNow();
    void watchLateGroups();
    void unparkWhenPainted();
    void windowPainted();
    // The window's first expose, before its first paint.
    void windowExposed();
    static std::function<void(ToneEditorWidgetForPublish &)> &builtHook();
    void beginLastEditRestore();
    // The last edit read is shown in passes of the event loop, the page locked between
    // them: the editing part styled with the frames of the type's groups; then in one pass
    // the groups' controls in sight, the form filled, a drum's instruments too, and the
    // end. A melody's read by the window's first expose is shown there in one go.
    // A restored drum, made on the restore's worker: while the window is built, by the work
    // that read the store, or beside the passes.
    struct PreparedDrum;
    void styleForLastEdit(const QMap<QString, QVariant> &values,
                          std::shared_ptr<PreparedDrum> drum = {});
    // Each of `passes` in a pass of its own, then `last`, which ends the restore;
    // `meanwhile` runs on the worker beside the passes, and `last` waits for it.
    void restoreInPasses(QList<std::function<void()>> passes, std::function<void()> last,
                         std::function<void()> meanwhile = {});
    void restoreDrumInPasses(const QMap<QString, QVariant> &values,
                             QList<std::function<void()>> passes,
                             std::shared_ptr<PreparedDrum> drum);
    void lastEditRead(const QMap<QString, QVariant> &values,
                      std::shared_ptr<nuv::velk::data::TimbreEditDelegate> made = {});
    // The end of the restore.
    void lastEditShown(bool typed);
    // The last edit's waves, once start-up has run.
    void restoreStoredWaves();
    void initMelodyEditor();
    void initDrumEditor();
    void saveMelodyLastEditStatus();
    void saveDrumLastEditStatus();
    void saveHexLayerLastEditStatus();
    // From the restore on, every change the store records writes it again a short
    // time after the burst it belongs to.
    void watchStoredChanges();
    void storedValueChanged();
    QString toneFilePath();
    QList<WaveArea *> waveAreas() const;
    WaveArea *singleSelectedArea() const;
    // Keeps a wave's original key at G 9 at most, shows it in the two boxes and sends it
    // to the wave-parameter set while the tone is edited live.
    void setOriginalKey(WaveArea *area, int name, int octave, QComboBox *nameBox,
                        QComboBox *octaveBox, int waveParamNumber);
    QWidget *formWidget(const char *name) const;
    // The page's controls wherever their tab is shown: a detached tab's are in a window
    // of their own, outside the page.
    QList<QWidget *> controlRoots() const;
    // A search of the whole form costs a pass over its thousands of controls, and a
    // gesture looks up dozens: a control once found is kept while it lives under the page
    // by that name. The first miss keeps every name the page holds once, in one pass.
    template <typename T>
    T pageChild(const QString &name) const
    {
        if (T known = qobject_cast<T>(knownPageChild(name)))
            return known;
        if (!m_pageChildrenIndexed) {
            indexPageChildren();
            if (T known = qobject_cast<T>(knownPageChild(name)))
                return known;
        }
        for (QWidget *root : controlRoots())
            if (T found = root->template findChild<T>(name)) {
                m_pageChildren.insert(name, found);
                return found;
            }
        return nullptr;
    }
    QObject *knownPageChild(const QString &name) const;
    void indexPageChildren() const;
    // The form's on_<object>_<signal> slots, connected as the generated form would.
    void connectFormSlots();
    // A wave's own values, about to change: the store keeps them.
    UIWaveParameter &editedWaveParameter(WaveArea *area);
    // A box of the page, opened without waiting; a modal one keeps the page from input
    // until it is answered.
    QMessageBox *showBox(int icon, const QString &text,
                         Qt::WindowModality modality = Qt::ApplicationModal);
    // A Yes or No question of the page, window-modal and not waited for: `answered` runs
    // from the event loop with the answer, none when the box ended without one. Nothing
    // the page holds when it asks is held across it: the continuation takes the page as
    // it is when the answer comes, and a gesture whose areas or tone are gone by then
    // changes nothing.
    QMessageBox *askYesNo(const QString &text, std::function<void(std::optional<bool>)> answered);
    // The drum keys moved since the layout was last weighed (old key to new), with the
    // highest of each side.
    struct KeyMoves
    {
        QMap<int, int> moves;
        int highestNew = 0;
        int highestOld = 0;
    };
    KeyMoves drumKeyMoves() const;
    // `asked`: the moves the question was asked about.
    void instShiftAnswered(std::optional<bool> shifted, const QMap<int, int> &asked);
    void instResetAnswered(std::optional<bool> reset);
    void discardTone();
    // A size asked on this connection, unless `request` waits there already.
    using SizeAsk = bool (nuv::velk::data::ToneEditDelegate::*)(
            const nuv::velk::data::ToneEditDelegate::Ticket &,
            nuv::velk::data::ToneEditDelegate::SizeAnswer);
    using SizeCame = void (ToneEditorWidgetForPublish::*)(
            std::optional<nuv::velk::data::ToneEditDelegate::SizeResult>);
    void askSize(nuv::lodge::etc::Owner::Ticket &request, SizeAsk ask, SizeCame came);
    void setDataSizeColour(const QString &colour);
    // The tone's size against the download area: red, "Not Available." and no Convert
    // when it is over. Also run when the area's size comes, which may be after the
    // layout's last change.
    void showDataSizeLimit();
    // Convert where the size check allows it: the tone fits the keyboard's download area,
    // whose size is not awaited.
    void updateConvertEnabled();
    void setLfoRange(int minimum, int maximum, int depthMinimum, int depthMaximum);
    void dspParameterChanged(int n, int value);
    void setMelodyParameter(unsigned int value, unsigned short psId);
    void setMelodySpin(QSpinBox *spin, QAbstractSlider *partner, int value);
    void setLfoParameter(QSpinBox *spin, QDial *dial, int value, unsigned short melodyId,
                         unsigned short layerId, int layerOffset);
    void setLfoForm(int index, unsigned short melodyId, unsigned short layerId);
    void startRefreshTimer();
    void setInstValue(int key, unsigned short psId, unsigned int value);
    void instEnvelopeCorner(const QList<QSpinBox *> &spins, int index, int time, int level,
                            void (ToneEditorWidgetForPublish::*levelSetter)(int, int, int),
                            void (ToneEditorWidgetForPublish::*timeSetter)(int, int, int));
    void fillThroughHandlers(bool fromStore, const std::function<void(bool)> &fill);
    void fillMelodyControls(bool fromLastEditStatus);
    void fillDrumControls(bool fromLastEditStatus);
    void loadMelodyToneFile();
    void loadDrumToneFile();
    void loadHexLayerToneFile();
    void fitWaveColumn();

    // Hex layers.
    enum class KeyEnd { Low, High, Single };
    using LayerKeyGetter = void (ToneEditorWidgetForPublish::*)(int, int *, int *);
    using LayerKeySetter = void (ToneEditorWidgetForPublish::*)(int, int, int);
    void switchLayer(int layer);
    void showLayerWaveSelection(WaveArea *area, const QString &none);
    int layerSplitSet(int layer) const;
    void layerKeyChanged(KeyEnd end, bool nameChanged, int index, QComboBox *name,
                         QComboBox *octave, LayerKeyGetter own, LayerKeySetter setOwn,
                         LayerKeyGetter other);
    void layerEnvelopeStep(int envelope, int step, bool level, int value);
    void layerEnvelopeCorner(int envelope, int index, int time, int level);
    bool layerPlacements(std::vector<nuv::velk::data::WavePlacement> &placements);

    Ui_ToneEditorWidgetForPublish *ui;
    DataNameLineEdit *toneNameEdit = nullptr;
    // Made at the first listen: a player loads the media back end, which the first
    // window need not wait for.
    std::unique_ptr<QMediaPlayer> mediaPlayer;
    // Listen's wave is read whole off the GUI thread and handed to the player as bytes:
    // a player given the name opens the file on the GUI thread.
    std::unique_ptr<QBuffer> listenBytes;
    nuv::velk::data::ToneWorkers workers;
    nuv::velk::data::ToneEditDelegate toneEditDelegate;
    int keyScaleStep = 0;
    QHash<WaveArea *, UIWaveParameter> uiWaveParameters;
    QList<LayerWave> layerWaveLists[6];
    nuv::velk::data::DspAlgorithmList dspAlgorithmList;
    QList<QLabel *> dspParameterLabels;
    QList<QSpinBox *> dspParameterSpinBoxes;
    QList<QDial *> dspParameterDials;
    QList<QComboBox *> dspParameterComboBoxes;
    QHash<WaveArea *, int> waveParamNumbers;
    QHash<int, int> layerSplitNumbers[6];
    QHash<int, int> layerWaveParamNumbers[6];
    QHash<WaveArea *, QPointF> preOptimizePositions;
    QHash<WaveArea *, QRectF> preOptimizeRects;
    int dwlAreaMaxSize = 0;
    // The tone's size the page shows; none while the layout is not available.
    std::optional<qint32> m_shownDataSize;
    // The layout was last found not assignable ("Not Available." with no size).
    bool m_layoutUnavailable = false;
    // The keyboard connection the page knows of: begun at each connection, ended at a
    // disconnection and at the next connection (a replug, a search).
    nuv::lodge::etc::Owner m_connection;
    // The page's word on work it began, whatever tone it shows by the time that word
    // comes (a Save's store): ended with the page.
    nuv::lodge::etc::Owner m_pageWord;
    // The sizes asked and not answered yet: none once their connection has ended.
    nuv::lodge::etc::Owner::Ticket m_freeSizeRequest;
    nuv::lodge::etc::Owner::Ticket m_dwlSizeRequest;
    bool m_discardedCopyWritten = false;
    // The model the tone went live on.
    const nuv::lodge::data::KeyboardInfo *m_liveKeyboard = nullptr;
    LastEditStore lastEditStatus;
    // A drum restore's instrument values, stored by its worker in the drum it made.
    std::optional<std::vector<nuv::velk::data::ToneEditDelegate::Written>> m_storedInstWrites;
    QWidget *toneTabPage = nullptr;
    QWidget *lfoTabPage = nullptr;
    bool timbreUiSetUp = false;
    QString m_panelStyleSheet;
    QString m_hostStyleSheet;
    bool m_editorStyled = false;
    // Tab pages whose controls wait in a hidden holder, outside the styled editing part.
    QHash<QWidget *, QWidget *> m_parkedPages;
    bool m_unparkPosted = false;
    // A group parked with the row of the form it comes back to.
    struct ParkedGroup
    {
        QWidget *holder = nullptr;
        int row = -1;
    };
    QHash<QWidget *, ParkedGroup> m_parkedGroups;
    // A group's controls parked apart: their holder and their order, the stacking they
    // come back to; `late` once those in sight are back, the rest due in later passes.
    struct ParkedControls
    {
        QWidget *holder = nullptr;
        QList<QPointer<QWidget>> order;
        bool late = false;
        bool outOfOrder = false;
    };
    QHash<QWidget *, ParkedControls> m_parkedControls;
    QVector<QPointer<QObject>> m_lateWatched;
    QVector<QMetaObject::Connection> m_lateScrolls;
    // The media back end's start waits for the window's first paint and a restore.
    static constexpr int MediaWarmUpLatestMs = 2000;
    bool m_warmUpWaits = false;
    bool m_bringingControls = false;
    mutable QHash<QString, QPointer<QObject>> m_pageChildren;
    mutable bool m_pageChildrenIndexed = false;
    bool instSelected = false;
    int currentInstKey = 0;
    QHash<WaveArea *, int> instKeys;
    // Deleted drum areas wait off the layout for the reset question's answer, which may
    // take them back; deletes made while it is up join its batch.
    struct DeletedInst
    {
        WaveArea *area = nullptr;
        int key = 0;
    };
    QList<DeletedInst> deletedInsts;
    bool instResetAsked = false;
    // Asked once however often the layout changes before the answer.
    bool instShiftAsked = false;
    QPointer<QMessageBox> m_discardQuestion;
    // Open's chooser, kept from one Open to the next.
    nuv::lodge::gui::FileChooser *m_openDialog = nullptr;
    int currentLayer = 0;
    bool layerWaveLoading = false;
    // One refresh timer however often start-up runs again.
    QTimer *refreshTimer = nullptr;
    // Restarted by each recorded change; made once the restore has run.
    QTimer *storeWriteTimer = nullptr;
    static int s_storeWriteDelay;

    // Hex-layer fill, last edit status and file loading.
    void makeLayer1Current();
    void fillHexRows(bool fromLastEditStatus, bool lfo);
    void restoreHexLayerValues();
    void restoreHexLayerWaves();
    // A converted wave's entry names its source too: a copy removed meanwhile is made
    // again from it.
    void storeConversion(const QString &prefix, const QUrl &source, const QString &format);
    // The stored entry's area, placed at once; its file is looked for and read off the GUI
    // thread, and one missing stays so, in the store too.
    WaveArea *addStoredWaveArea(WaveArea::KeyVelocityRange &range, const QString &prefix);
    // Converted copies go once the store names them no more and no conversion is left,
    // as the opened tones' waves.
    void dropUnnamedConvertedWaves();
    // The wave areas in the order of their store entries: the stacking order, bottom up.
    QList<WaveArea *> storedAreaOrder() const;
    // The Wave-group values of a stored wave entry ("wave3", "layer2wave1").
    UIWaveParameter storedWaveParameter(const QString &prefix, bool importChannel);
    QWidget *layerControl(const QString &name) const;

    // Convert, Save and Open read and write on the page's worker, one at a time.
    struct ToneFileWork;
    void nextRestorePass(const std::weak_ptr<ToneFileWork> &work,
                         QList<std::function<void()>> passes);
    // The waves a tone would be written from that are gone or cannot be taken, named.
    struct WaveCheck
    {
        QStringList missing;
        QStringList unreadable;
        // Each wave's header as read then: the tone is built without reading it again.
        nuv::velk::data::TimbreEditDelegate::KnownHeaders headers;
        bool passed() const { return missing.isEmpty() && unreadable.isEmpty(); }
        QString words() const;
    };
    struct ToneWrite
    {
        WaveCheck waves;
        nuv::velk::data::SaveResult result = nuv::velk::data::SaveNoData;
        bool declined = false;
        QString trashed;
        // The tone's edits the file holds (ToneEditDelegate::editsMade()).
        quint64 edits = 0;
    };
    // Runs `work` on the worker with the page locked; what it gives back runs on the GUI
    // thread once it has ended, unless the tone edit that asked ended first. `stayLocked`:
    // what it gives back runs with the page still locked (it clicks no control) and keeps
    // the lock for the work it starts, rather than every control turned on and off again.
    void startToneFileWork(std::function<std::function<void()>(ToneFileWork &)> task,
                           bool stayLocked = false);
    // What runs is told to end and its outcome is dropped; the page is unlocked.
    void endToneFileWork();
    void lockForToneFileWork(bool locked);
    // On the worker.
    // Those named in `known` already are not read.
    static WaveCheck checkWaves(const QStringList &paths);
    static ToneWrite writeTone(ToneFileWork &work,
                               const nuv::velk::data::TimbreEditDelegate::SaveTask &task,
                               const QString &folder, const QString &path);
    // The Trash's question of a save on the worker, which waits for the answer.
    void askReplaceUntrashed(const std::shared_ptr<ToneFileWork> &work, const QString &fileName);
    QStringList toneWaveFiles() const;
    void convertChecked(const nuv::velk::data::TimbreEditDelegate::KnownHeaders &headers);
    void convertWritten(const ToneWrite &written);
    // `live`: the live editing the Save was made in.
    void saveWritten(const ToneWrite &written, const nuv::lodge::etc::Owner::Ticket &live);
    // `result` as ToneEditDelegate::readToneFile gives it.
    void toneFileRead(const QString &path, WaveLayout::TimbreType type,
                      const QSharedPointer<nuv::lodge::file::HvkFile> &reader, int result);
    void toneFileLoaded(const QString &path, WaveLayout::TimbreType type,
                        nuv::velk::data::ToneEditDelegate::ChannelMode mode,
                        const std::shared_ptr<nuv::velk::data::TimbreEditDelegate> &strategy,
                        int result);
    std::shared_ptr<ToneFileWork> m_toneFileWork;
    // The last edit's restore while it runs: the store's read, then its passes.
    std::shared_ptr<ToneFileWork> m_restoreWork;
    // The read, which waits for the window's first expose; the passes go on their timers.
    std::weak_ptr<ToneFileWork> m_restoreRead;
    // While the window's first expose restores: a light restore goes in one go there.
    bool m_restoreInOneGo = false;
    nuv::lodge::etc::Owner::Ticket m_restoreRequest;
    bool m_appInitialized = false;
    QList<QPointer<QWidget>> m_lockedForFileWork;
    bool m_lockedForWork = false;
    QString m_hiddenLoadCheckText;
    // A tone chosen in the Open dialog while a file work ran: opened once it has ended.
    QString m_openWhenFree;
    // Locks the controls under `root` that are enabled for it.
    void lockControlsOf(QWidget *root);
    // The page's questions and dialogs up now: while one is, the torn-off windows take no
    // gesture either, as the window-modal box keeps the page's own window from them.
    QList<QPointer<QObject>> m_pageQuestions;
    void holdWindowsWhileUp(QObject *question);
    void blockTornOffWindows();
    // A tab torn off now is locked and blocked as the page is.
    void tabDetached(QWidget *window);
};

} // namespace nuv::velk::gui
