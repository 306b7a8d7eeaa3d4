// The statutory wording of the built-in lien waiver forms, one text per place on the forms.
// Reviewed text: each entry is used exactly as it stands (its length is part of the form),
// so edit it only together with tests/klvap/liens/LienTexts_test.cpp.
#include "klvap/liens/LienTexts.hpp"

namespace klvap {

std::string_view LienText(LienTextId id) {
  switch (id) {
    // release of the conditional progress form 1, closing "on the job site of:" (437 characters)
    case LienTextId::ConditionalRelease:
      return "And when the check has been properly endorsed and has been paid by the bank on which it "
             "is drawn, this document becomes effective to release any Mechanic's Lien, any state or "
             "federal statutory bond right, any private bond right, any claim for payment and any "
             "rights under any similar law, ordinance, rule or statute related to claim or payment "
             "rights for persons in the undersigned's position that the undersigned has on the job "
             "site of:";
    // release of the conditional forms closing "on the job of:" (432 characters)
    case LienTextId::ConditionalReleaseJob:
      return "And when the check has been properly endorsed and has been paid by the bank on which it "
             "is drawn, this document becomes effective to release any Mechanic's Lien, any state or "
             "federal statutory bond right, any private bond right, any claim for payment and any "
             "rights under any similar law, ordinance, rule or statute related to claim or payment "
             "rights for persons in the undersigned's position that the undersigned has on the job of:";
    // coverage of the conditional progress form 1 (232 characters)
    case LienTextId::ConditionalCoverage:
      return "only and does not cover any retention pending, modifications and changes or items "
             "furnished after that date. Before any person receiving this document relies upon it, "
             "that person should verify evidence of payment to the undersigned.";
    // the same coverage opening with a capital, conditional progress form 2 (232 characters)
    case LienTextId::ConditionalCoverageCapital:
      return "Only and does not cover any retention pending, modifications and changes or items "
             "furnished after that date. Before any person receiving this document relies upon it, "
             "that person should verify evidence of payment to the undersigned.";
    // warranty of the conditional progress forms (336 characters)
    case LienTextId::ProgressWarranty:
      return "The undersigned warrants that he either has already paid or will use the monies he "
             "receives from this progress payment to promptly pay in full all of his laborers, "
             "subcontractors, materialmen and all suppliers for all work, materials, equipment or "
             "services furnished for or to the above referenced project up to the date of this waiver.";
    // warranty of the conditional final forms (333 characters)
    case LienTextId::FinalWarranty:
      return "The undersigned warrants that he either has already paid or will use the monies he "
             "receives from this final payment to promptly pay in full all of his laborers, "
             "subcontractors, materialmen and all suppliers for all work, materials, equipment or "
             "services furnished for or to the above referenced project up to the date of this waiver.";
    // release of unconditional progress form 1, before the cutoff date (261 characters)
    case LienTextId::UnconditionalProgressRelease:
      return "and does hereby release pro tanto any mechanic's lien, stop notice or bond right that "
             "the undersigned has on the above referenced job to the following extent.  This release "
             "covers a progress payment for labor, services, equipment or materials furnished through ";
    // note of unconditional progress form 1 (386 characters)
    case LienTextId::UnconditionalProgressNote:
      return "NOTE:  This form of release complies with the requirements of Civil Code Section "
             "3262(d)(2). It is to be used by a party who has received a progress payment and whose "
             "release is not conditioned on a check. Where the release is given as a condition of "
             "being paid by an owner, a contractor or a surety on a bond, the waiver and release "
             "shall follow substantially the form set forth above.";
    // release of unconditional progress form 2 (355 characters)
    case LienTextId::UnconditionalProgressRelease2:
      return "and does hereby release any Mechanic's Lien, any state or federal statutory bond right, "
             "any private bond right, any claim for payment and any rights under any similar "
             "ordinance, rule, or statute relating to claim or payment rights for persons in the "
             "undersigned's position, that the undersigned has on the above referenced project to the "
             "following extent.";
    // warranty of unconditional progress form 2 (327 characters)
    case LienTextId::UnconditionalProgressWarranty:
      return "The undersigned warrants that he either has already paid or will use the monies he "
             "receives from this progress payment to promptly pay all of his laborers, "
             "subcontractors, materialmen and all suppliers for all work, materials, equipment or "
             "services provided for or to the above referenced project up to the date of this waiver.";
    // bond release of unconditional final form 1, before the job name (240 characters)
    case LienTextId::UnconditionalFinalBond:
      return "The undersigned also releases and waives all right of action against the Bonding "
             "Company or Bonding Companies on bonds furnished to the Owner or Contractor for the "
             "labor, equipment and/or material furnished by the undersigned to or for the ";
    // release of unconditional final form 2, before the disputed amount (329 characters)
    case LienTextId::UnconditionalFinalRelease:
      return "and does hereby release any Mechanic's Lien, any state or federal statutory bond right, "
             "any private bond right, any claim for payment and any rights under any similar "
             "ordinance, rule or statute which the undersigned has on the above referenced project, "
             "in its entirety, except for disputed claims for extra work in the amount of ";
    // warranty of unconditional final form 2 (290 characters)
    case LienTextId::UnconditionalFinalWarranty:
      return "The undersigned warrants that he either has already paid or will use the monies he "
             "receives from this final payment to promptly pay all of his laborers, subcontractors, "
             "materialmen and suppliers for all work, material, equipment or services provided for or "
             "to the above referenced  project.";
  }
  return {};
}

}  // namespace klvap
