! Shared by the gfortran reference programs: the sizes of the work (written by
! varnock_bench --make-data), the clock, and the one-line report that
! bench/run.sh reads.
module bench_common
  implicit none
  private
  public :: wk, read_sizes, clock, seconds_since, report, fail

  type wk
    integer :: nvalues, rowlen, nfixed, nfree_rows, per_row
  end type wk

contains

  subroutine read_sizes(dir, s)
    character(len=*), intent(in) :: dir
    type(wk), intent(out) :: s
    integer :: u, ios
    open(newunit=u, file=trim(dir)//'/sizes.txt', status='old', action='read', iostat=ios)
    if (ios /= 0) call fail('cannot open '//trim(dir)//'/sizes.txt (run varnock_bench --make-data)')
    read(u, *) s%nvalues, s%rowlen, s%nfixed, s%nfree_rows, s%per_row
    close(u)
  end subroutine read_sizes

  integer(8) function clock()
    call system_clock(clock)
  end function clock

  real(8) function seconds_since(t0)
    integer(8), intent(in) :: t0
    integer(8) :: t1, rate
    call system_clock(t1, rate)
    seconds_since = real(t1 - t0, 8) / real(rate, 8)
  end function seconds_since

  ! seconds=S items_per_s=I bytes_per_s=B, with the byte count of `file`.
  subroutine report(secs, items, file)
    real(8), intent(in) :: secs
    integer, intent(in) :: items
    character(len=*), intent(in) :: file
    integer(8) :: nbytes
    inquire(file=file, size=nbytes)
    write(*, '(a,g0,a,g0,a,g0)') 'seconds=', secs, ' items_per_s=', real(items, 8) / secs, &
        ' bytes_per_s=', real(nbytes, 8) / secs
  end subroutine report

  subroutine fail(msg)
    character(len=*), intent(in) :: msg
    write(0, '(a)') msg
    error stop 1
  end subroutine fail

end module bench_common
