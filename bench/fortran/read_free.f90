! Reads free.txt list-directed, one read of PER_ROW reals per row, until end
! of file, timed from the open to the close.
!   read_free DATADIR
program read_free
  use bench_common
  implicit none
  character(len=4096) :: dir
  type(wk) :: s
  real, allocatable :: a(:)
  integer :: u, r, ios, m, j
  integer(8) :: t0
  real(8) :: secs

  call get_command_argument(1, dir)
  call read_sizes(dir, s)
  m = s%per_row
  allocate(a((s%nfree_rows + 1) * m))

  t0 = clock()
  open(newunit=u, file=trim(dir)//'/free.txt', status='old', action='read')
  r = 0
  ios = 0
  do while (r <= s%nfree_rows)
    read(u, *, iostat=ios) (a(j), j = r*m + 1, r*m + m)
    if (ios /= 0) exit
    r = r + 1
  end do
  close(u)
  secs = seconds_since(t0)

  if (r /= s%nfree_rows .or. ios >= 0) call fail('free.txt: wrong row count or a read error')
  call report(secs, m * r, trim(dir)//'/free.txt')
end program read_free
