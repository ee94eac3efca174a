#pragma once
// The Boost.Math policy of the further tests' distributions: NaN instead of an exception should an
// argument ever leave a distribution's domain, so that one odd figure never stops a report.
#include <boost/math/policies/policy.hpp>

namespace tevra {

using Quiet = boost::math::policies::policy<
    boost::math::policies::domain_error<boost::math::policies::ignore_error>,
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::ignore_error>>;

}  // namespace tevra
