/*
 * Builds the voting form for the base page, and returns it downcast from the base page's pointer.
 */
#include "margin/qzr_ui_rzrq_voting_view_controller.h"

std::shared_ptr<qzrRZRQVotingView> qzrUIRZRQVotingViewController::pView() const {
  return std::dynamic_pointer_cast<qzrRZRQVotingView>(pForm());
}

std::shared_ptr<qzrBaseTradeView> qzrUIRZRQVotingViewController::MakeForm() { return std::make_shared<qzrRZRQVotingView>(); }
