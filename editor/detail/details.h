// The phase detail dialogs (modal, over a sub-record of the current phase).
#pragma once
#include "editor/forms/form.h"

namespace ed {

const Form& SpeedForm();        // 167, phase offset 38
const Form& MoveDirForm();      // 168, 56
const Form& FacingForm();       // 169, 80
const Form& LaserFacingForm();  // 178, 80
const Form& JumpForm();         // 170, 104
const Form& CameraForm();       // 171, 142
const Form& ZoomForm();         // 172, 128; a frame's scale, a hit's zoom
const Form& EffectForm();       // 173, 226 and 232; in hits and fires
const Form& VibrationForm();    // 175, 324
const Form& AfterimageForm();   // 186, 328
const Form& HitForm();          // 107, 150
const Form& RecoilForm();       // 164, 198 and 212
const Form& ShotFireForm();     // 174, on the fire sub-record
const Form& LaserFireForm();    // 179, on the fire sub-record
const Form& TargetForm();       // 176, 344, 360, 376; the fire's 60

// Dialog 119 on the fire sub-record at phase offset 240.
void RunFireDialog(Handle owner, Base base);
// Dialog 177 on the four bytes of a target's hit-box selection.
void RunBoxSelection(Handle owner, Base base);

}  // namespace ed
