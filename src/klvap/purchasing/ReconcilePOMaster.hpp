#pragma once
// The purchase order browse's "Reconcile/Unreconcile": closing purchase orders (and
// subcontract commitments) by hand, or opening a fully reconciled one again.
//
// Reconciling an order releases what its open lines still hold: each Job line's
// commitment by the committed-cost rule (klvmisc::LineCommits) and each Inventory line's
// open quantity on order in the item's stocking unit; every line and the order end at 2.
// Un-reconciling puts back what the lines hold once their status is derived from their
// invoiced quantities again. Each order is written in one transaction.
#include <string>

#include "platform/rt/types.hpp"

namespace klvap {

namespace purchasing {

// Reconciles the order in POM (its lines and the order written). "" when done, else the
// failed operation after the data layer's error; nothing of the order is then written.
std::string ReconcileOrder();

// Un-reconciles the order in POM. Answers as ReconcileOrder.
std::string UnreconcileOrder();

// Whether the order `poid` has a line not fully invoiced (POD:QtyInvoiced below
// POD:QtyOrdered by magnitude: a return line orders below 0).
bool HasOpenLine(klv::rt::Long poid);

}  // namespace purchasing

// The browse's action (link "ReconcilePOMaster"): the highlighted order in POM (POM:POID 0
// when the list is empty) or the tagged ones in TAGQUE, with the questions; TAGQUE is
// emptied after a tagged run.
void ReconcilePOMaster();

}  // namespace klvap
